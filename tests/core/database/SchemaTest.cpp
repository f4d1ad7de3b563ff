#include "core/database/DatabaseSetup.h"
#include "core/database/FieldCatalogue.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace keldar::db;

namespace {

/// An in-memory database holding the schema, on its own connection.
class SchemaTest : public ::testing::Test
{
protected:
    // A named connection keeps this database apart from the default connection, and ':memory:'
    // gives each test a new empty database that disappears on close. A fatal failure in SetUp
    // makes gtest skip the test body, so createSchema never runs on an unopened connection.
    void SetUp() override
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_db.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(m_db.open());
        createSchema(m_db);
    }
    void TearDown() override
    {
        m_db.close();
        // m_db is reset to an invalid handle before removeDatabase, because Qt warns and treats
        // the connection as still in use while any QSqlDatabase still refers to it.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }

    // SetUp and TearDown both use this name, so they add and remove the same connection.
    QString m_name = QStringLiteral("schema-test");
    QSqlDatabase m_db;
};

struct ColumnInfo
{
    QString name;
    QString declaredType;
    bool notNull;
    QString defaultValue;
    int keyPosition;
};

std::vector<ColumnInfo> tableInfo(QSqlDatabase &db, const QString &table)
{
    std::vector<ColumnInfo> columns;
    QSqlQuery query(db);
    EXPECT_TRUE(query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table)));
    while (query.next()) {
        columns.push_back({query.value(1).toString(), query.value(2).toString(),
                           query.value(3).toInt() != 0, query.value(4).toString(),
                           query.value(5).toInt()});
    }
    return columns;
}

/// SQLite's rules for the affinity of a declared type.
QString affinity(const QString &declared)
{
    // The checks run in SQLite's order and the first match wins. 'BIGINT' gives INTEGER. 'FLOATING
    // POINT' also gives INTEGER, because 'POINT' contains 'INT' and that test comes first.
    // 'DECIMAL(10,5)' matches nothing and falls through to NUMERIC.
    const QString type = declared.toUpper();
    if (type.contains(QLatin1String("INT"))) {
        return QStringLiteral("INTEGER");
    }
    if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB")) ||
        type.contains(QLatin1String("TEXT"))) {
        return QStringLiteral("TEXT");
    }
    // A column declared with no type at all gets BLOB affinity.
    if (type.isEmpty() || type.contains(QLatin1String("BLOB"))) {
        return QStringLiteral("BLOB");
    }
    if (type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("FLOA")) ||
        type.contains(QLatin1String("DOUB"))) {
        return QStringLiteral("REAL");
    }
    return QStringLiteral("NUMERIC");
}

// Gives the affinity each catalogue type's column must have: Boolean is stored as an integer and
// DateTime as text. The empty return after the switch is reached only for a value outside the
// listed enumerators, and it matches no real affinity, so such a field fails the comparison.
QString expectedAffinity(FieldType type)
{
    switch (type) {
    case FieldType::Integer:
    case FieldType::Boolean:
        return QStringLiteral("INTEGER");
    case FieldType::Double:
        return QStringLiteral("REAL");
    case FieldType::Text:
    case FieldType::Memo:
    case FieldType::DateTime:
        return QStringLiteral("TEXT");
    }
    return {};
}

} // namespace

TEST_F(SchemaTest, everyCatalogueTableMatchesTheSchemaColumnByColumn)
{
    QSqlQuery query(m_db);
    // Ordering by rowid lists tables in the order they were created, so the equality below
    // requires the catalogue to list tables exactly as createSchema makes them.
    ASSERT_TRUE(query.exec(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid")));
    QStringList schemaTables;
    while (query.next()) {
        schemaTables.append(query.value(0).toString());
    }
    EXPECT_EQ(schemaTables, tableNames());

    for (const QString &table : tableNames()) {
        SCOPED_TRACE(table.toStdString());
        const std::vector<FieldInfo> &fields = fieldsOf(table);
        const std::vector<ColumnInfo> columns = tableInfo(m_db, table);
        // ASSERT_EQ ends the whole test on a count mismatch, because pairing columns by index
        // below would otherwise read past the shorter vector.
        ASSERT_EQ(columns.size(), fields.size());
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const FieldInfo &field = fields[i];
            const ColumnInfo &column = columns[i];
            SCOPED_TRACE(field.name.toStdString());
            EXPECT_EQ(field.table, table);
            EXPECT_EQ(column.name, field.name);
            // Comparing affinities rather than spellings lets a Text field be declared as, for
            // example, 'VARCHAR(15)': both sides reduce to TEXT.
            EXPECT_EQ(affinity(column.declaredType), expectedAffinity(field.type))
                << column.declaredType.toStdString();
            // A pk value above zero marks a key column. Every key column must also be NOT NULL in
            // the schema and required in the catalogue.
            EXPECT_EQ(column.keyPosition > 0, field.primaryKey);
            if (field.primaryKey) {
                EXPECT_TRUE(column.notNull);
                EXPECT_TRUE(field.required);
            }
            if (field.type == FieldType::Text) {
                // Only Text fields carry a width, and it must open the declared type as
                // VARCHAR(width). A width of 1 does not match 'VARCHAR(15)', because the ')' must
                // follow the digits.
                EXPECT_GT(field.width, 0);
                EXPECT_TRUE(
                    column.declaredType.startsWith(QStringLiteral("VARCHAR(%1)").arg(field.width)))
                    << column.declaredType.toStdString();
            } else {
                EXPECT_EQ(field.width, 0);
            }
            if (field.type == FieldType::Boolean) {
                // A Boolean column must be NOT NULL with default 0, so a row inserted without it
                // reads 0.
                EXPECT_TRUE(column.notNull);
                EXPECT_EQ(column.defaultValue, QStringLiteral("0"));
            }
        }
    }
}

TEST_F(SchemaTest, columnCountsAndOrderThatCopiesAndQueriesRelyOn)
{
    // Fixed counts and last column names catch any column that is added, removed or moved in these
    // tables.
    EXPECT_EQ(fieldsOf(QStringLiteral("Runs")).size(), 22u);
    EXPECT_EQ(fieldsOf(QStringLiteral("SimulationParameters")).size(), 30u);
    EXPECT_EQ(fieldsOf(QStringLiteral("Substances")).size(), 35u);
    EXPECT_EQ(fieldsOf(QStringLiteral("KeldarApplications")).size(), 10u);
    EXPECT_EQ(fieldsOf(QStringLiteral("Runs")).back().name, QStringLiteral("Locked"));
    EXPECT_EQ(fieldsOf(QStringLiteral("Substances")).back().name, QStringLiteral("SubSource"));
    EXPECT_EQ(fieldsOf(QStringLiteral("SimulationParameters")).back().name,
              QStringLiteral("LatEntryFile"));
    QStringList switches;
    // The op_ columns are collected in catalogue order, so the joined string pins both which
    // switch columns exist and their order.
    for (const FieldInfo &field : fieldsOf(QStringLiteral("SimulationParameters"))) {
        if (field.name.startsWith(QLatin1String("op_"))) {
            switches.append(field.name);
        }
    }
    EXPECT_EQ(switches.join(QLatin1Char(' ')),
              QStringLiteral("op_hyb op_mfl op_rc1 op_rc2 op_cwa op_cs1 op_mwa op_mw1 op_msa "
                             "op_ms1 op_dba op_db1 op_mob op_OutputFiles"));

    // The run list with its lateral-entry file: the columns of Runs, then LatEntryFile last.
    QSqlQuery query(m_db);
    // The join yields all 22 Runs columns and then LatEntryFile, giving 23 with LatEntryFile at
    // index 22. ProjectID is unqualified, so it must exist in only one of the two tables, or
    // SQLite rejects it as ambiguous. The tables are empty, yet record() still reports the
    // result's column names.
    ASSERT_TRUE(query.exec(QStringLiteral(
        "Select Runs.* , SimulationParameters.LatEntryFile from Runs, SimulationParameters "
        "Where (Runs.RunID=SimulationParameters.RunID) and (ProjectID = 1)")));
    const QSqlRecord record = query.record();
    ASSERT_EQ(record.count(), 23);
    EXPECT_EQ(record.fieldName(22), QStringLiteral("LatEntryFile"));
    EXPECT_EQ(record.fieldName(0), QStringLiteral("RunID"));
}

TEST_F(SchemaTest, catalogueLookupsIgnoreCaseAndCarryFormatsAndRanges)
{
    // findField matches both names regardless of case and returns the catalogue's own spelling, as
    // 'locations' coming back as 'Locations' shows. It gives nullptr when either the table or the
    // field is unknown.
    const FieldInfo *latitude = findField(QStringLiteral("locations"), QStringLiteral("LATITUDE"));
    ASSERT_NE(latitude, nullptr);
    EXPECT_EQ(latitude->table, QStringLiteral("Locations"));
    EXPECT_EQ(latitude->type, FieldType::Double);
    EXPECT_EQ(latitude->displayFormat, QStringLiteral("##.00"));
    EXPECT_EQ(latitude->minValue, -90.0);
    EXPECT_EQ(latitude->maxValue, 90.0);

    const FieldInfo *altitude = findField(QStringLiteral("Locations"), QStringLiteral("Altitude"));
    ASSERT_NE(altitude, nullptr);
    EXPECT_EQ(altitude->minValue, -400.0);
    EXPECT_EQ(altitude->maxValue, 8884.0);

    const FieldInfo *date =
        findField(QStringLiteral("KeldarApplications"), QStringLiteral("DateOfApplication"));
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->type, FieldType::Text);
    EXPECT_EQ(date->width, 13);
    EXPECT_EQ(date->editFormat, QStringLiteral("00-00-0000-00;1;_"));

    const FieldInfo *thickness = findField(QStringLiteral("SimulationParameters"),
                                           QStringLiteral("ThicknessSedimentOutput"));
    ASSERT_NE(thickness, nullptr);
    EXPECT_EQ(thickness->displayFormat, QStringLiteral("0.00000"));
    EXPECT_EQ(thickness->editFormat, QStringLiteral("0.00000"));
    // A field with no range leaves minValue as an empty optional.
    EXPECT_FALSE(thickness->minValue.has_value());

    const FieldInfo *runId = findField(QStringLiteral("Runs"), QStringLiteral("runid"));
    ASSERT_NE(runId, nullptr);
    EXPECT_TRUE(runId->primaryKey);
    EXPECT_EQ(runId->width, 15);
    EXPECT_EQ(findField(QStringLiteral("KeldarSummaryFile"), QStringLiteral("SummaryText"))->type,
              FieldType::Memo);
    EXPECT_EQ(findField(QStringLiteral("Sediment"), QStringLiteral("Locked"))->type,
              FieldType::Boolean);

    EXPECT_EQ(findField(QStringLiteral("Runs"), QStringLiteral("NoSuchColumn")), nullptr);
    EXPECT_EQ(findField(QStringLiteral("NoSuchTable"), QStringLiteral("RunID")), nullptr);
    EXPECT_TRUE(fieldsOf(QStringLiteral("NoSuchTable")).empty());
}

TEST_F(SchemaTest, keysAndCodesCompareWithoutRegardToCaseAndRunIdsStayText)
{
    QSqlQuery query(m_db);
    // Note that the column name is spelled in two different cases across these statements; SQLite
    // identifiers ignore case. The code is stored in upper case and looked up in lower case, so
    // finding the row shows that the key column compares text without case.
    ASSERT_TRUE(query.exec(QStringLiteral(
        "INSERT INTO WaterBodies (WaterBodyCode, Waterbody) VALUES ('FOCUS_POND', 'Pond')")));
    ASSERT_TRUE(
        query.prepare(QStringLiteral("SELECT Waterbody FROM WaterBodies WHERE WaterbodyCode = ?")));
    query.addBindValue(QStringLiteral("focus_pond"));
    ASSERT_TRUE(query.exec());
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toString(), QStringLiteral("Pond"));
    // A key differing only in case is the same key.
    EXPECT_FALSE(query.exec(QStringLiteral(
        "INSERT INTO WaterBodies (WaterBodyCode, Waterbody) VALUES ('Focus_Pond', 'Other')")));

    // RunID '000000012' keeps its leading zeros and typeof reports text, so the column's affinity
    // does not turn digit strings into numbers. Locked, which is not given, reads 0.
    ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO Runs (RunID) VALUES ('000000012')")));
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT RunID, typeof(RunID), Locked FROM Runs")));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toString(), QStringLiteral("000000012"));
    EXPECT_EQ(query.value(1).toString(), QStringLiteral("text"));
    EXPECT_EQ(query.value(2).toInt(), 0);
    // A Boolean is never empty: an explicit NULL becomes false.
    ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO Runs (RunID, Locked) VALUES ('2', NULL)")));
    // The second row is selected by its own RunID, since the first row inserted above is still in
    // the table.
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT Locked FROM Runs WHERE RunID = '2'")));
    ASSERT_TRUE(query.next());
    EXPECT_FALSE(query.value(0).isNull());
    EXPECT_EQ(query.value(0).toInt(), 0);
    // A text key may not be left empty.
    EXPECT_FALSE(query.exec(QStringLiteral("INSERT INTO Runs (RunID) VALUES (NULL)")));
}

TEST(DisplayFormat, numbersShowAsTheirFieldsFormatSays)
{
    // Each case gives a value, a format and the exact text expected. A '0' position forces a digit
    // while a '#' position may be dropped, so 0.5 with '#.00' shows '.50'. The value is rounded to
    // the shown places: 1.23456 with '0.000' gives '1.235'. 'E+' switches to exponent form, so
    // 123456 gives '1.2E+5'. A format with no digit positions gives empty text.
    struct Case
    {
        double value;
        const char *format, *shown;
    };
    const Case cases[] = {
        {0.0001, "0.000", "0.000"},     {1.23456, "0.000", "1.235"},
        {100, "#.00", "100.00"},        {0.5, "#.00", ".50"},
        {0.0001, "#0.00000", "0.00010"}, {0.0001, "#.#E+", "1E-4"},
        {123456, "#.#E+", "1.2E+5"},    {-0.25, "0.00", "-0.25"},
        {2.5, "", ""},                  {2.5, "dd-mm-yyyy", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(keldar::db::formatDisplayNumber(c.value, QString::fromLatin1(c.format)),
                  QString::fromLatin1(c.shown))
            << c.value << " " << c.format;
    }
}
