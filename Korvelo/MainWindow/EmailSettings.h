#pragma once

#include <QString>

// What the e-mail dialog hands over: recipients as typed, subject and body templates (with
// template variables), the size and quality of the attached JPEGs, whether the saved
// export job's watermark goes on them, and whether each photo travels in its own e-mail.
struct EmailSettings
{
    QString to;
    QString subject;
    QString body;
    int longEdge = 2048;
    double quality = 0.85;
    bool watermark = false;
    bool separate = false;
};
