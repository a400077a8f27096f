// Compiled by the tests in RejectedSampleTypes.cmake, which expect the
// compiler to refuse it with the reason: the sample templates instantiated
// over ORV_SAMPLE_TYPE through ORV_SAMPLE_USE.
#include "datatypes/NumericCompareFuncs.h"

using Sample = ORV_SAMPLE_TYPE;

#define ORV_COMPARE 1
#define ORV_CONVERSION 2

int main() {
    const Sample samples[1] = {};
#if ORV_SAMPLE_USE == ORV_COMPARE
    return NumericCompareFuncs<Sample, plotting::NoopConversion>::Equal(samples, 0, 0) ? 0 : 1;
#else
    return plotting::NoopConversion::Load(samples, 0) ? 0 : 1;
#endif
}
