#include "document/repairdialog/DialogRepairJob.h"

#include <algorithm>

#include "datatypes/SignalDataType.h"
#include "foundation/StringTable.h"
#include "resources/resource.h"

namespace {

// Where a signal's record is lost, its samples are shown as plain unsigned
// numbers of their size, or as binary data when their size varies or no
// number has it.
std::uint32_t DataTypeForSamples(std::uint32_t sampleSize, bool varying) {
    constexpr SignalDataType kBlob = 20;
    if (varying)
        return kBlob;
    for (SignalDataType unsignedType : {1, 3, 5, 14})  // BYTE, WORD, DWORD, QWORD
        if (GetDataTypeSize(unsignedType) == sampleSize)
            return static_cast<std::uint32_t>(unsignedType);
    for (SignalDataType type = 0; type < kSignalDataTypeCount; ++type)
        if (GetDataTypeSize(type) == sampleSize)
            return static_cast<std::uint32_t>(type);
    return kBlob;
}

}  // namespace

std::uint32_t LargestSampleSize() {
    std::uint32_t largest = 0;
    for (SignalDataType type = 0; type < kSignalDataTypeCount; ++type)
        largest = std::max(largest, GetDataTypeSize(type));
    return largest;
}

std::unique_ptr<IRepairJob> MakeDialogRepairJob() {
    std::unique_ptr<IRepairJob> job = MakeRepairJob(LargestSampleSize());
    IRepairJob::RebuiltRecordTexts texts;
    texts.sourceName = LoadText(IDS_REPAIR_REBUILT_SOURCE).GetString();
    texts.signalName = [](std::uint32_t number) {
        CString name;
        name.Format(LoadText(IDS_REPAIR_REBUILT_SIGNAL), number);
        return std::wstring(name.GetString());
    };
    texts.dataType = DataTypeForSamples;
    job->SetRebuiltRecordTexts(std::move(texts));
    return job;
}
