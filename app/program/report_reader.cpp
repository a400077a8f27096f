// The report's reader, beside the viewer as "orvalen-report-reader": the
// test-report import starts it for each import, reads its records from its
// standard output, and ends it when the import's time is up or the session
// ends (ReportReader.h). Its limits hold before it reads a byte of the report.
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "import/reader/ReaderLimits.h"
#include "import/reader/ReportReader.h"
#include "platform/win32/standard_error.h"

int main(int argc, char** argv) {
    // Started by hand without them, the report's file could take the number
    // its records are written to.
    platform::HoldStandardDescriptors();
    report_reader::Request request;
    if (!report_reader::FromArguments(std::vector<std::string>(argv + 1, argv + argc), request))
        return report_reader::kExitArguments;
    report_reader::LimitThisProcess(request.processorTime);
    return report_reader::ReadReport(request, STDOUT_FILENO);
}
