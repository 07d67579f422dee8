#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

/// Where a standby copy goes and the fault that keeps it from being written there.
class StandbyFolder {
public:
    virtual ~StandbyFolder() = default;
    virtual QString path() const = 0;
    /// Empty when the fault is in force, else why this machine cannot make it.
    virtual QString break_it() = 0;
    virtual void mend() = 0;
};

/// The folder for fault: "full disk" (a small tmpfs filled until room_left bytes are free),
/// "immutable folder", or otherwise a folder that is removed (a stick pulled out).
std::unique_ptr<StandbyFolder> standby_folder_for(const QString &fault, qint64 room_left = 0);
