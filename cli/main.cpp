// SPDX-License-Identifier: GPL-3.0-or-later
// kalvora-cli: the calculator's arithmetic for one measurement given as
// options, for a batch of measurements from delimited text, or for sweeps
// from Touchstone files, with exactly the window's texts and messages.
//   exit 0: every row computed; 1: a row ended in a message; 2: usage or input
//   error, or the output was lost.
#include "Measurements.h"
#include "Options.h"
#include "Output.h"
#include "Printable.h"
#include "SweepPlot.h"
#include "SweepRows.h"
#include "SystemFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>

namespace {

constexpr int kUsageError = 2;

// One line on standard error; what a file or an argument holds is shown, not obeyed.
int Refuse(const std::string& error)
{
    const std::string line = "kalvora-cli: " + cli::Printable(error) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    return kUsageError;
}

// Help and version go through std::cout: lost, they fail the run as a lost result does.
int Exit(const CLI::App& parser, const CLI::Error& request)
{
    errno = 0;
    const int status = parser.exit(request);
    std::cout.flush();
    if (std::cout.fail() || std::fflush(stdout) != 0)
        return Refuse(std::string("cannot write the output: ") + std::strerror(errno ? errno : EIO));
    return status;
}

int Status(bool anyFailed) { return anyFailed ? 1 : 0; }

int RunSingle(const cli::Invocation& call, cli::Sink& output)
{
    const char decimal = call.Separator.value_or('.');
    const cli::Schema schema = cli::Schema::Batch(call.NotchError.has_value());
    cli::RowWriter writer(output, call.Format, schema.Names());
    cli::Row row = cli::Compute(cli::MeasurementOf(call.Given, decimal), decimal, call.NotchError);
    const bool failed = row.Failed;
    writer.Write(schema.CellsOf(std::move(row)));
    writer.Finish();
    return Status(failed);
}

int RunBatch(const cli::Invocation& call, cli::StandardOutput& output)
{
    const cli::ReadFunction readFile = cli::OpenInput(call.Given.File);
    // What is computed goes out before the program waits for more input.
    cli::BatchReader batch(
        [&](char* buffer, std::size_t size) {
            output.Flush();
            return readFile(buffer, size);
        },
        call.Given.File == "-" ? "<stdin>" : call.Given.File, {call.Separator, call.SkipLines});
    const cli::Schema schema = cli::Schema::Batch(call.NotchError.has_value(), batch.CarriedColumns());
    cli::RowWriter writer(output, call.Format, schema.Names());
    bool anyFailed = false;
    try {
        while (const auto m = batch.Next()) {
            cli::Row row = cli::Compute(*m, batch.Decimal(), call.NotchError);
            anyFailed = anyFailed || row.Failed;
            writer.Write(schema.CellsOf(std::move(row)));
        }
    } catch (const cli::UsageError&) {
        writer.Finish();  // the rows so far stay whole, and JSON an array
        throw;
    }
    writer.Finish();
    return Status(anyFailed);
}

int RunSweep(const cli::Invocation& call, cli::StandardOutput& output)
{
    cli::SweepOptions options;
    options.Decimal = call.Separator.value_or('.');
    options.Given = cli::MeasurementOf(call.Given, options.Decimal);
    options.NotchError = call.NotchError;
    options.Reference = call.Given.Reference == "ends"  ? sweep::Reference::Ends
                        : call.Given.Reference == "fit" ? sweep::Reference::Fit
                                                        : sweep::Reference::Through;
    options.Transmission = call.Given.Transmission;
    if (!call.Given.Plot.empty()) cli::RefusePlotOverInput(call.Given.Plot, call.Given.Sweeps);
    const cli::Schema schema = cli::Schema::Sweep(call.NotchError.has_value());
    cli::RowWriter writer(output, call.Format, schema.Names());
    bool anyFailed = false;
    for (const std::string& file : call.Given.Sweeps) {
        cli::SweepResult result = cli::ComputeSweep(file, options);
        anyFailed = anyFailed || result.Cells.Failed;
        writer.Write(schema.CellsOf(cli::Row(result.Cells)));  // the plot's caption reads the row too
        if (!call.Given.Plot.empty()) {
            try {
                output.Flush();  // a plot into the same pipe follows the rows before it
                cli::WritePlot(call.Given.Plot, file, result);
            } catch (const cli::UsageError&) {
                writer.Finish();  // the row stays; the lost picture fails the run
                throw;
            }
        }
    }
    writer.Finish();
    return Status(anyFailed);
}

} // namespace

int main(int argc, char* argv[])
{
    cli::PrepareStandardStreams();
    cli::CommandLine values;
    const std::unique_ptr<CLI::App> parser = cli::MakeParser(values);
    try {
        parser->parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        return Exit(*parser, help);
    } catch (const CLI::CallForVersion& version) {
        return Exit(*parser, version);
    } catch (const CLI::ParseError& error) {
        return Refuse(error.what());
    }

    cli::StandardOutput output;
    try {
        const cli::Invocation call = cli::CheckCommandLine(*parser, values);
        switch (call.Run) {
        case cli::RunKind::Single: return RunSingle(call, output);
        case cli::RunKind::Batch: return RunBatch(call, output);
        case cli::RunKind::Sweep: return RunSweep(call, output);
        }
        return kUsageError;
    } catch (const cli::UsageError& error) {
        return Refuse(error.what());
    } catch (const cli::OutputError& error) {
        return Refuse(std::string("cannot write the output: ") + error.what());
    } catch (const std::bad_alloc&) {
        try {
            output.Flush();  // the whole rows before the failure stay
        } catch (const cli::OutputError&) {
        }
        return Refuse("out of memory: the input needs more memory than the system gives (a smaller batch, or "
                      "--format csv, which holds no rows, may fit)");
    } catch (const std::exception& error) {  // a fault of ours: said, never an abort
        return Refuse(std::string("internal error: ") + error.what());
    }
}
