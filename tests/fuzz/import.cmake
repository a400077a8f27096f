# Fuzz targets of the report import: a plot entity's metadata as the test-report
# filter reads it, without the database around it, into a document whose trace
# has signals a plot view can name.
orv_fuzz_target(fuzz_report_entries ${CMAKE_CURRENT_LIST_DIR}/report_entries.cpp DEPS orv_import orv_trace_writer
                ARGS -dict=${CMAKE_CURRENT_LIST_DIR}/report.dict)
# A whole report built from SQL text (schema and rows, in memory under
# SQLite's limits) and imported through the program's reader; the timeout
# is below the 5 s a report of any shape may take.
orv_fuzz_target(fuzz_report_sql ${CMAKE_CURRENT_LIST_DIR}/report_sql.cpp DEPS orv_import
                ARGS -dict=${CMAKE_CURRENT_LIST_DIR}/report_sql.dict -timeout=5)
orv_report_reader_beside(fuzz_report_sql)
