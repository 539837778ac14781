#include "data/DatabaseBackup.h"

#include "data/Dialect.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdio>

namespace DatabaseBackup
{

BackupResult run(QSqlDatabase &db, const Dialect &dialect, const QString &databasePath, const QString &target,
                 const BackupProgress &progress, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return BackupResult::Failed;
    };
    if (target.trimmed().isEmpty())
        return fail(QStringLiteral("No file name was given."));
    const QFileInfo targetInfo(target);
    if (targetInfo.isDir())
        return fail(QStringLiteral("%1 is a folder.").arg(target));
    const QString current = QFileInfo(databasePath).canonicalFilePath();
    const QString existing = targetInfo.canonicalFilePath();
    if (!current.isEmpty() && !existing.isEmpty() &&
        (existing == current || existing == current + QStringLiteral("-wal") ||
         existing == current + QStringLiteral("-shm") || existing == current + QStringLiteral("-journal")))
        return fail(QStringLiteral("The backup cannot be written over the database in use."));
    // Whatever lies beside the chosen name would be read with the new copy.
    QString why;
    if (!dialect.clearBackupTarget(targetInfo.absoluteFilePath(), &why))
        return fail(why);

    // The copy goes to a new file beside the target and takes the target's name only when complete
    // and checked, so a failure never leaves a half copy under the chosen name nor spoils an older
    // backup.
    QTemporaryFile partial(
        targetInfo.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX.partial").arg(targetInfo.fileName())));
    if (!partial.open())
        return fail(partial.errorString());
    const QString partialPath = partial.fileName();
    partial.close();

    const BackupResult copied = dialect.backup(db, partialPath, progress, &why);
    if (copied == BackupResult::Cancelled)
        return copied;
    if (copied != BackupResult::Done)
        return fail(why.isEmpty() ? QStringLiteral("The database could not be copied.") : why);
    if (!dialect.checkBackup(partialPath, &why))
        return fail(QStringLiteral("The copy failed its check, so no backup was written: %1").arg(why));
    if (std::rename(QFile::encodeName(partialPath).constData(), QFile::encodeName(target).constData()) != 0)
        return fail(QStringLiteral("%1 cannot be written.").arg(target));
    partial.setAutoRemove(false);
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return BackupResult::Done;
}

} // namespace DatabaseBackup
