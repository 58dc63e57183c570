#pragma once

#include "Korvelo/Loupe/QtOpenGL/PanoProgram.h"
#include "tests/support/OffscreenGl.h"

#include <memory>

// The 360-degree viewer's shader program on an offscreen OpenGL 3.3 core context; `program`
// is null where the machine gives no such context. The program's GL objects are deleted
// while the context is current again.
struct OffscreenPanoProgram
{
    OffscreenGl gl;
    std::unique_ptr<PanoProgram> program;

    OffscreenPanoProgram()
    {
        if (gl.isCurrent())
            program = std::make_unique<PanoProgram>();
    }
    ~OffscreenPanoProgram()
    {
        if (program) {
            gl.makeCurrent();
            program.reset();
            gl.doneCurrent();
        }
    }
    OffscreenPanoProgram(const OffscreenPanoProgram &) = delete;
    OffscreenPanoProgram &operator=(const OffscreenPanoProgram &) = delete;
};
