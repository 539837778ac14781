/*
 * Reserves an empty file beside the target, and once the caller has filled it, moves it over the
 * target. The path returned by reserveBeside is the one moveIntoPlace takes. Any failure in
 * moveIntoPlace deletes the temporary file. The permissions it sets come from the process umask as
 * read at the moment of the move.
 */
#include "data/FilePlacing.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sys/stat.h>

namespace FilePlacing
{

namespace
{

// Read-write for everyone the user's umask lets in, as an editor or spreadsheet program would save.
QFileDevice::Permissions newFilePermissions()
{
    // The umask can only be read by setting it, so it is set to 0 and put back on the next line.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // Only read and write bits are granted, never execute; for example, umask 022 gives 0666 &
    // ~022 = 0644, so the owner can read and write and the group and others can only read.
    const mode_t mode = 0666 & ~mask;
    QFileDevice::Permissions p;
    if (mode & S_IRUSR)
        p |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (mode & S_IWUSR)
        p |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (mode & S_IRGRP)
        p |= QFileDevice::ReadGroup;
    if (mode & S_IWGRP)
        p |= QFileDevice::WriteGroup;
    if (mode & S_IROTH)
        p |= QFileDevice::ReadOther;
    if (mode & S_IWOTH)
        p |= QFileDevice::WriteOther;
    return p;
}

} // namespace

QString reserveBeside(const QString &target, const QString &stem, QString *error)
{
    QTemporaryFile probe(QFileInfo(target).absolutePath() + stem);
    // Kept when the QTemporaryFile object is destroyed on return, so the caller now owns the file
    // and must move or remove it.
    probe.setAutoRemove(false);
    if (!probe.open()) {
        if (error)
            *error = probe.errorString();
        return {};
    }
    return probe.fileName();
}

bool moveIntoPlace(const QString &temporary, const QString &target, QString *error)
{
    const QString path = QFileInfo(target).absoluteFilePath();
    auto failed = [&](const QString &why) {
        QFile::remove(temporary);
        if (error)
            *error = why;
        return false;
    };
    if (!QFile::setPermissions(temporary, newFilePermissions()))
        return failed(QStringLiteral("cannot set the permissions of %1").arg(temporary));
    // The old file is removed first because QFile::rename fails when the new name exists; between
    // the two steps the target briefly does not exist.
    if (QFileInfo::exists(path) && !QFile::remove(path))
        return failed(QStringLiteral("cannot replace %1").arg(path));
    if (!QFile::rename(temporary, path))
        return failed(QStringLiteral("cannot move the file to %1").arg(path));
    return true;
}

} // namespace FilePlacing
