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

int main(int argc, char** argv) {
    report_reader::Request request;
    if (!report_reader::FromArguments(std::vector<std::string>(argv + 1, argv + argc), request))
        return report_reader::kExitArguments;
    report_reader::LimitThisProcess(request.processorTime);
    return report_reader::ReadReport(request, STDOUT_FILENO);
}
