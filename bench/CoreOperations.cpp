// Start-up: from the settings files to the login dialog's data.
#include "Bench.h"

#include "data/DbError.h"
#include "framework/unt_DataModule.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <memory>

Operation openDatabaseOperation(BenchContext &ctx)
{
    Operation op;
    op.name = QStringLiteral("open the database (to the login dialog)");
    op.sameCount = false;
    op.note = QStringLiteral("bare: connect, schema version, company row, message table");
    // The program's start: the data module reads connection.ini, connects, brings the schema up to
    // date, loads the company and the text services; the login dialog then reads Custom.ini.
    auto started = std::make_shared<std::unique_ptr<Tdm>>();
    op.program = [started] {
        *started = std::make_unique<Tdm>();
        dm = started->get();
        dm->DataModuleCreate();
        if (!dm->isConnected())
            throw DbError(QStringLiteral("the data module did not connect"));
        return qint64(Settings::loadCustomNames().size() + 1);
    };
    // Closing is not part of the start.
    op.afterProgram = [started] {
        started->reset();
        dm = nullptr;
    };
    op.bare = [options = ctx.options] {
        const QString name = QStringLiteral("bare_") + QUuid::createUuid().toString(QUuid::Id128);
        qint64 rows = 0;
        {
            QSqlDatabase db = openConnection(options, name);
            rows += bareRows(db, SqlStatement("SELECT version FROM karv_schema"));
            rows += bareRows(db, SqlStatement("SELECT * FROM base_companyinformation"));
            rows += bareRows(db, SqlStatement("SELECT MsgNO, chnCaption, engCaption, chnCaption_hint, "
                                              "engCaption_hint FROM sys_multiMessage"));
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return rows;
    };
    return op;
}
