/*
 * Checks that the extension alone tells whether a path is a video.
 */
#include "KorveloCore/Media360/Video.h"

#include <gtest/gtest.h>

TEST(Video, IsToldByExtensionInAnyLetterCase)
{
    // The last extension decides, so clip.mp4.xmp is none. In .mp4 the dot starts a hidden file's
    // name, and there is no extension at all.
    const std::pair<const char *, bool> rows[] = {
        {"/c/clip.MOV", true},  {"/c/clip.Mp4", true},   {"/c/trip.INSV", true},    {"/c/a.m4v", true},
        {"/c/b.osv", true},     {"/c/GS010123.360", true}, {"/c/flat.lrv", true},   {"/c/photo.heic", false},
        {"/c/noextension", false}, {"/c/clip.mp4.xmp", false}, {"/c/.mp4", false},
        // Every kind a video ingest copies is a video everywhere else too.
        {"/c/00001.MTS", true},  {"/c/00002.m2ts", true}, {"/c/C0001.MXF", true},   {"/c/clip.avi", true},
        {"/c/A001.braw", true},  {"/c/MVI_1.CRM", true},  {"/c/A001_C001.R3D", true},
    };
    for (const auto &[path, video] : rows)
        EXPECT_EQ(Video::isVideo(path), video) << path;
}
