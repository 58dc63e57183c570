#!/bin/bash
# One run of the speed promises' benchmarks, one group after another, each group in a
# process of its own (a benchmark that makes windows needs an application of its own),
# under an X server and a session bus, with the machine's load before and after each.
#
#   bash bench/promises.sh [sheet|output|others|all] [build dir]  > promises.log
#
# "sheet": the sheet and the loupe, and opening big sheets; "output": the output, the
# tools, the media and Space Saver; "others": every other promise of docs/BENCHMARKS.md's table;
# "all" (the default): the three.
set -u
set_name=${1:-all}
build=${2:-build}
bench="$build/bench/korvelo-bench"

sheet=(
    'LaunchToWindow|MainWindowFirstScreen'
    'XmpCullingWrite'
    'StarOnCameraJpeg'
    'GridScrollWithIPTCLabels|BM_GridScrollFrame|BM_GridJumpFrame/|LoupeZoomCold'
    'SheetWatchRestartFromMark'
    'ThumbnailWarmOnGridPath|ThumbnailWarmOnWorkerPath|ThumbnailOfCr3WarmOnWorkerPath'
    'IngestWithStarsAndLocksVsWithout'
    'SheetFactsOf50000Photos'
)
output=(
    'SlideShowStepsThrough500CameraPhotos'
    'ContactSheetPrintOf300CameraPhotos'
    'SocialCropFirstPicture'
    'RawRenderingVsDcrawEmu'
    'SelectsWindowRedraw'
    'SpaceSaverScore256|SpaceSaverAutoSearch'
    'ClockSearchFourCameras'
    'TrimAndEmbedICCOfJpegs'
    'MainThreadDuringTrimAndEmbedICC'
    'Insta360RigOf30Minutes'
    'CopyRunWithTemplateVsPeers'
    'PanoViewerFrame'
    'ExportFrom24MegapixelJpeg'
    'PosterFrameOf4KClip'
    'PeopleScanOfAWedding'
    'CaptureDateOfCameraJpegs|WriteTimesIntoRaws|ClipFactsOf400Clips|VideoIngestVsPhotoIngest'
    'SpaceSaverEstimate1000|SpaceSaverRun100'
    'SpaceSaverVsCjpegAtEqualScore'
    'GroupingTwentyThousandFaces|LoadingAFacesFileOfFiftyThousandRecords|ReadLongGpx'
    'PeopleWindowOpensOnTwoThousandPeople|PeopleWindowScrollsAPage'
    'ClockCodeFrame'
)
others=(
    'FolderScanAgainstFind|IngestRunVsBareCopies|VerifiedCopyVsPeers'
    'CachingPageMeasureThumbnails'
    'ExportRunStart|ExportRunThroughput'
    'ExportWindowKeystroke|ExportWindowSliderStep'
    'FieldKeystrokeWithLongLists'
    'FindByFieldValues|SecondFindOverWords'
    'GoPro360RigOf10Minutes|Theta360Rig|PanoMotionAt|MotionOfADamagedTrack|ThumbnailOfTwoTrackRecording'
    'IdentifiedFacesOfACrowd|WordsOfASlide'
    'InfoSaveAndNextHeld'
    'LaunchWithRestoredSession'
    'LibraryApplyFilter'
    'MainWindowFolderBurst|MainWindowTabSwitch'
    'MissingPrintOfACameraJpeg|StacksOfAFolderWhoseCacheIsFull'
    'NavigatorExpandFolderOf2000'
    'ProjectWatch1000SidecarBurst'
    'SelectsWindowOpensOnALargeSheet'
    'SheetMemoryPerPhoto'
    'SpaceSaverDeepScan20000'
    'SpaceSaverWindowOpens'
    'TimeStripPaintTwentyFiveYears'
    'WhereTheyGoRepaintsATick|WhereTheyGoShowsA3000RowTree'
)
# Their promises are made for four cores and for two.
four_cores=('EditMatchOf24MPRendering')
two_cores=('VideoClockFourClips')

case "$set_name" in
    sheet) groups=("${sheet[@]}"); narrow=(); narrower=() ;;
    output) groups=("${output[@]}"); narrow=("${four_cores[@]}"); narrower=("${two_cores[@]}") ;;
    others) groups=("${others[@]}"); narrow=(); narrower=() ;;
    all) groups=("${sheet[@]}" "${output[@]}" "${others[@]}"); narrow=("${four_cores[@]}"); narrower=("${two_cores[@]}") ;;
    *) echo "usage: $0 [sheet|output|others|all] [build dir]" >&2; exit 2 ;;
esac

load() { cut -d' ' -f1-3 /proc/loadavg; }

run_group() {
    local filter=$1; shift
    echo "## $filter — $(date -u +%FT%TZ), load $(load)"
    "$@" xvfb-run -a -s '-screen 0 1920x1080x24' dbus-run-session -- \
        "$bench" --benchmark_filter="$filter" 2>&1 | grep -a -E '^(BM_)?[A-Z][A-Za-z0-9_]*(/[^ ]*)? +[0-9.]+ [mun]?s|ERROR|error_message'
    echo "   ended $(date -u +%T), load $(load)"
}

echo "# Speed promises, $(git -C "$(dirname "$0")/.." rev-parse --short HEAD 2>/dev/null), $(nproc) cores"
for filter in "${groups[@]}"; do
    run_group "$filter"
done
for filter in "${narrow[@]}"; do
    run_group "$filter" taskset -c 0-3
done
for filter in "${narrower[@]}"; do
    run_group "$filter" taskset -c 4,5
done
