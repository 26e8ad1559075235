// The run policies: what each kind of run does with a failure and how it waits, and the kind
// start-up's launch record stands for.
#include <gtest/gtest.h>

#include "core/LaunchState.h"
#include "core/RunPolicy.h"
#include "core/UserInterface.h"

namespace {

// Every row spells out a whole policy, so changing one answer of one kind fails here and nowhere
// else in the table. VisibleList appears twice because its answer to AsksAfterFailedEntry follows
// the ask argument: true gives true, false gives false, and the other answers stay equal. The
// other kinds are passed true and still expect not to ask.
TEST(RunPolicy, EachKindReportsFailuresAndWaitsInItsOwnWay)
{
    using R = JobFailureReport;
    using P = PreparationFailure;
    using W = PrintWait;
    struct Case {
        RunKind kind;
        bool ask;  // ShowFileListErrors
        R job;
        P preparation;
        PrinterInfoFailure info;
        bool boundsSpooler;
        W wait;
        // endsOnFailure serves twice: it is compared with EndsRunOnFailure, and it is also half of
        // the condition expected of ReportsOnStandardStreams.
        bool listProgress, asks, endsOnFailure;
    } cases[] = {
        {RunKind::SilentFile, true, R::LogAndEndRun, P::EndRun, PrinterInfoFailure::EndRunWithStatus1,
         true, W::SingleFile, false, false, true},
        {RunKind::SilentList, true, R::LogAndEndRun, P::EndRun, PrinterInfoFailure::EndRunWithStatus1,
         true, W::OwnTicks, false, false, true},
        {RunKind::VisibleList, true, R::LeaveToList, P::AbandonList, PrinterInfoFailure::LogAndGoOn,
         false, W::OwnTicks, true, true, false},
        {RunKind::VisibleList, false, R::LeaveToList, P::AbandonList, PrinterInfoFailure::LogAndGoOn,
         false, W::OwnTicks, true, false, false},
        {RunKind::DirectoryMonitor, true, R::Log, P::StopMonitor, PrinterInfoFailure::LogAndGoOn,
         false, W::OwnTicks, false, false, false},
        {RunKind::UnattendedMonitor, true, R::Log, P::EndRun, PrinterInfoFailure::LogAndGoOn,
         false, W::OwnTicks, false, false, false},
        {RunKind::Browse, true, R::LogAndShow, P::StopPrintWait, PrinterInfoFailure::LogAndGoOn,
         false, W::PrintCommand, false, false, false},
    };
    for (const Case& c : cases) {
        // Both traces are needed to tell the two VisibleList rows apart in a failure message, as
        // the kind alone is the same number.
        SCOPED_TRACE(int(c.kind));
        SCOPED_TRACE(c.ask);
        const auto policy = MakeRunPolicy(c.kind, c.ask);
        EXPECT_EQ(policy->Kind(), c.kind);
        EXPECT_EQ(policy->OnJobFailure(), c.job);
        EXPECT_EQ(policy->OnPreparationFailure(), c.preparation);
        EXPECT_EQ(policy->OnPrinterInfoMissing(), c.info);
        EXPECT_EQ(policy->BoundsSpoolerWait(), c.boundsSpooler);
        EXPECT_EQ(policy->WaitAfterPrint(), c.wait);
        EXPECT_EQ(policy->ShowsListProgress(), c.listProgress);
        EXPECT_EQ(policy->AsksAfterFailedEntry(), c.asks);
        EXPECT_EQ(policy->EndsRunOnFailure(), c.endsOnFailure);
        // The runs nobody watches, and only they, report on the standard streams: the silent
        // runs and the unattended monitor (whose service manager keeps them).
        EXPECT_EQ(policy->ReportsOnStandardStreams(), c.endsOnFailure || c.kind == RunKind::UnattendedMonitor);
    }
}

// The unattended monitor refuses downloads although it doesn't end on a failure, so this answer
// can't be derived from EndsRunOnFailure. The plain DirectoryMonitor, in contrast, lets them
// through.
TEST(RunPolicy, OnlyTheRunsNobodyWatchesRefuseDownloads)
{
    const struct {
        RunKind kind;
        bool refuses;
    } cases[] = {{RunKind::SilentFile, true}, {RunKind::SilentList, true}, {RunKind::VisibleList, false},
                 {RunKind::DirectoryMonitor, false}, {RunKind::UnattendedMonitor, true},
                 {RunKind::Browse, false}};
    for (const auto& c : cases)
        EXPECT_EQ(MakeRunPolicy(c.kind)->RefusesDownloads(), c.refuses) << int(c.kind);
}

TEST(RunPolicy, KindOfTheLaunchRecord)
{
    struct Case {
        RunMode mode;
        bool silent;
        RunKind kind;
        // The default lets the other rows leave the field out; only the UnattendedMonitor row sets
        // it. That row and the one before it share mode and silence, so the flag alone must turn
        // DirectoryMonitor into UnattendedMonitor.
        bool unattended = false;
    } cases[] = {
        {RunMode::SingleFile, true, RunKind::SilentFile},
        {RunMode::FileList, true, RunKind::SilentList},
        {RunMode::FileList, false, RunKind::VisibleList},
        {RunMode::DirectoryMonitor, false, RunKind::DirectoryMonitor},
        {RunMode::DirectoryMonitor, false, RunKind::UnattendedMonitor, true},
        {RunMode::Browse, false, RunKind::Browse},
    };
    for (const Case& c : cases) {
        // A new record for each row keeps the fields of one case from leaking into the next.
        LaunchState launch;
        launch.Mode = c.mode;
        launch.Silent = c.silent;
        launch.Unattended = c.unattended;
        EXPECT_EQ(RunKindOf(launch), c.kind) << int(c.mode) << " " << c.silent;
    }
}

TEST(RunPolicy, PrinterInfoLineNamesThePrinter)
{
    EXPECT_EQ(PrinterInfoMissingLine("Laser 2"), "ERROR: can't get printer attributes [Laser 2]");
    // Capturing has to start before the write. GetCapturedStderr then ends it and returns the
    // text, whose trailing newline comes from WriteLineToStandardError, as the line built above
    // has none.
    testing::internal::CaptureStderr();
    WriteLineToStandardError(PrinterInfoMissingLine("Laser"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: can't get printer attributes [Laser]\n");
}

}  // namespace
