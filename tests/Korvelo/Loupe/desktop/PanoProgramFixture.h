#pragma once

#include <gtest/gtest.h>

// A test of the 360-degree shader drawn for real: `gl` (an OffscreenPanoProgram with the
// test's own drawing) holds a built program, or the test fails saying the machine gave no
// OpenGL 3.3 core context.
template<class Gl>
class PanoProgramFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!gl.program)
            GTEST_FAIL() << "no OpenGL 3.3 core context";
        ASSERT_TRUE(gl.program->isReady());
    }

    Gl gl;
};
