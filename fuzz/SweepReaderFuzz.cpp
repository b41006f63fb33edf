// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a Touchstone file: the reader and the notch fit give a sweep
// and a fit that keep their promises (finite numbers throughout), or our
// sweep error, nothing else. The first byte picks the file name (its
// extension gives the port count) and the transmission reading.
#include "NotchFit.h"
#include "SweepErrors.h"
#include "SweepTexts.h"
#include "Touchstone.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// Bytes after the first are read as a sweep, whose points are checked before anything is fitted to
// them. The same sweep is then fitted once per reference kind, and each fit goes on through the
// text and component functions. A broken promise aborts. Sweep errors are caught at two levels,
// one for the reader and one for each fit, and an exception of another type is not caught and ends
// the process.
void Check(bool promise)
{
    if (!promise) std::abort();
}

bool Finite(double value) { return std::isfinite(value); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    constexpr const char* kNames[] = {"f.s2p", "f.s1p", "F.S2P", "f.txt", "f.s3p", "f.s4p", "f", "f.s99p"};
    const std::uint8_t choice = data[0];
    // The view borrows the fuzzer's buffer; a one-byte input gives an empty text.
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        // Bits 0-2 pick the name and bit 3 the flag: 9 gives "f.s1p" with true.
        const sweep::Sweep sweep = sweep::ReadTouchstone(text, kNames[choice % 8], {(choice & 8) != 0});
        Check(sweep.FrequencyHz.size() == sweep.S21.size() && sweep.S21.size() >= 3);
        Check(sweep.ReferenceOhm > 0 && Finite(sweep.ReferenceOhm));
        for (std::size_t i = 0; i < sweep.S21.size(); ++i) {
            Check(Finite(sweep.S21[i].real()) && Finite(sweep.S21[i].imag()) && Finite(sweep.Power(i)));
            Check(Finite(sweep.FrequencyHz[i]) && sweep.FrequencyHz[i] >= 0);
            // Strictly rising, so a repeated frequency fails too.
            Check(i == 0 || sweep.FrequencyHz[i] > sweep.FrequencyHz[i - 1]);
        }
        for (const auto reference : {sweep::Reference::Through, sweep::Reference::Ends, sweep::Reference::Fit}) {
            // The inner try lets the next reference run after a fit was refused.
            try {
                const sweep::NotchFit fit = sweep::FitNotch(sweep, reference, "f");
                Check(Finite(fit.F0Hz) && fit.F0Hz > sweep.FrequencyHz.front() && fit.F0Hz < sweep.FrequencyHz.back());
                // The comparison alone would let an infinite value through.
                Check(Finite(fit.Q) && fit.Q > 0 && Finite(fit.N) && fit.N > 0);
                Check(Finite(fit.DepthDb) && fit.DepthDb > 0);
                Check(Finite(fit.LowHz) && Finite(fit.HighHz) && fit.LowHz < fit.F0Hz && fit.F0Hz < fit.HighHz);
                Check(Finite(fit.QHalfWidth95) && fit.QHalfWidth95 >= 0 && Finite(fit.ResidualRms));
                Check(Finite(fit.Through.Gain) && fit.Through.Gain > 0 && Finite(fit.Through.PhaseRad)
                      && Finite(fit.Through.DelayS));
                Check(Finite(std::norm(fit.S21At(fit.F0Hz))) && Finite(fit.HalfPower()));
                Check(!sweep::FrequencyKhzText(fit, ",").empty() && !sweep::DepthDbText(fit, ",").empty());
                Check(!sweep::BandwidthKhzText(fit, ".").empty() && !sweep::QText(fit.Q, fit.QHalfWidth95, ".").Q.empty());
                const auto parts = sweep::ComponentsOf(fit, sweep::Fixture::Parallel, sweep.ReferenceOhm);
                // An infinite component is accepted here; only NaN is not.
                Check(!std::isnan(parts.CapacitanceF) && !std::isnan(parts.InductanceH));
            } catch (const sweep::SweepError& error) {
                // A fit may call the sweep itself bad only if it starts at 0 Hz or has just three
                // points, the fewest the reader may return. Other error kinds are accepted for any
                // sweep.
                Check(error.Kind() != sweep::SweepErrorKind::BadSweep || sweep.FrequencyHz.front() <= 0 || sweep.S21.size() < 4);
            }
        }
    } catch (const sweep::SweepError& error) {
        Check(error.Kind() == sweep::SweepErrorKind::BadSweep);
    }
    return 0;
}
