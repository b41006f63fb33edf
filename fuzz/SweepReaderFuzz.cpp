// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a Touchstone file: the reader and the notch finder give a
// sweep and a notch that keep their promises, or our sweep error, nothing
// else. The first byte picks the file name (its extension gives the port
// count) and the transmission reading.
#include "Notch.h"
#include "SweepErrors.h"
#include "SweepTexts.h"
#include "Touchstone.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void Check(bool promise)
{
    if (!promise) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    constexpr const char* kNames[] = {"f.s2p", "f.s1p", "F.S2P", "f.txt", "f.s3p", "f.s4p", "f", "f.s99p"};
    const std::uint8_t choice = data[0];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        const sweep::TSweep sweep = sweep::ReadTouchstone(text, kNames[choice % 8], {(choice & 8) != 0});
        Check(sweep.FrequencyHz.size() == sweep.Power.size() && sweep.Power.size() >= 3);
        Check(sweep.ReferenceOhm > 0 && std::isfinite(sweep.ReferenceOhm));
        for (std::size_t i = 0; i < sweep.Power.size(); ++i) {
            Check(std::isfinite(sweep.Power[i]) && sweep.Power[i] >= 0 && std::isfinite(sweep.FrequencyHz[i]));
            Check(i == 0 || sweep.FrequencyHz[i] > sweep.FrequencyHz[i - 1]);
        }
        for (const auto reference : {sweep::TReference::rfThrough, sweep::TReference::rfEnds}) {
            try {
                const sweep::TNotch notch = sweep::FindNotch(sweep, reference, "f");
                Check(notch.Lowest > 0 && notch.Lowest + 1 < sweep.Power.size());
                Check(notch.BottomPower > 0 && notch.BottomPower <= sweep.Power[notch.Lowest]);
                Check(std::isfinite(notch.DepthDb) && notch.DepthDb > 0);
                Check(notch.BottomHz >= sweep.FrequencyHz[notch.Lowest - 1]
                      && notch.BottomHz <= sweep.FrequencyHz[notch.Lowest + 1]);
                Check(notch.Bandwidth.has_value() == notch.BandwidthError.empty());
                Check(!sweep::FrequencyKhzText(notch, ",").empty() && !sweep::DepthDbText(notch, ",").empty());
                if (notch.Bandwidth) {
                    Check(notch.Bandwidth->LowHz < notch.Bandwidth->HighHz);
                    Check(std::isfinite(notch.Bandwidth->Q) && notch.Bandwidth->Q > 0);
                    Check(!sweep::BandwidthQText(*notch.Bandwidth, ".").empty());
                }
            } catch (const sweep::ESweepError& error) {
                Check(error.Kind() != sweep::TSweepErrorKind::skBandwidthOutsideSweep);
            }
        }
    } catch (const sweep::ESweepError& error) {
        Check(error.Kind() == sweep::TSweepErrorKind::skBadSweep);
    }
    return 0;
}
