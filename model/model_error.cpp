/*
 * Builds the model's exceptions; ModelError keeps the text twice, as UTF-8 for what() and as the
 * QString that message() returns.
 */
#include "model/model_error.h"

ModelError::ModelError(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message) {}

RankingError::RankingError(const QString &message, const QString &team, const QString &key)
    : ModelError(message)
    , m_team(team)
    , m_key(key) {}

LockError::LockError(const QString &message, Reason reason)
    : ModelError(message)
    , m_reason(reason) {}
