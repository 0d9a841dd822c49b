// Start-up registration of each database kind's conversion classes with the
// class registry, under their composed names: the writer ("USqliteWriter.
// TSqliteWriter") and the date format parser. Called once per kind, after the
// kind's database classes.
#pragma once

namespace corvane {

// TOracleWriter, TOracleDateFormatParser.
void RegisterOracleConvertClasses();
// TSqliteWriter, TSqliteDateFormatParser.
void RegisterSqliteConvertClasses();

}  // namespace corvane
