#pragma once

#include <QString>
#include <stdexcept>

/// Base of every failure the model reports. The message is meant for the operator as it stands.
class ModelError : public std::runtime_error {
public:
    explicit ModelError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

/// The event file could not be written; the message names the file and the system's reason.
class SaveError : public ModelError {
public:
    using ModelError::ModelError;
};

/// The event would be written into a file larger than the reader takes; nothing was written.
class DbTooLargeError : public SaveError {
public:
    using SaveError::SaveError;
};

/// A file could not be written or replaced; the message is the reason alone, the caller names the file.
class FileError : public ModelError {
public:
    using ModelError::ModelError;
};

/// A file could not be read as an event database; the message says why.
class DbReadError : public ModelError {
public:
    using ModelError::ModelError;
};

/// A META line did not parse; the message is the parser's own text ("META vuoto", ...).
class MetaError : public ModelError {
public:
    using ModelError::ModelError;
};

/// A stored value the ranking cannot convert; names the team (empty for criteria) and the key path.
class RankingError : public ModelError {
public:
    RankingError(const QString &message, const QString &team, const QString &key);
    QString team() const { return m_team; }
    QString key() const { return m_key; }

private:
    QString m_team;
    QString m_key;
};

/// An event file could not be locked for this window. The message names the file and, when known,
/// the holder or the system's reason.
class LockError : public ModelError {
public:
    enum class Reason {
        held_elsewhere, ///< another running copy of the program holds the event
        lock_file,      ///< the lock file cannot be made, or a stale one cannot be removed
        several_names,  ///< the event file has more than one name (hard links)
    };
    LockError(const QString &message, Reason reason);
    Reason reason() const { return m_reason; }

private:
    Reason m_reason;
};
