#pragma once

// A crop shape's kind: a fixed proportion (width / height), the photo's own proportion, or
// none kept. The controller turns it into the aspect the loupe's crop tool keeps.
struct CropShapeKind
{
    enum class Type { Ratio, Original, Free };

    Type type = Type::Original;
    double ratio = 0; // for Ratio only

    static CropShapeKind of(double ratio) { return {Type::Ratio, ratio}; }

    bool operator==(const CropShapeKind &other) const
    {
        return type == other.type && (type != Type::Ratio || ratio == other.ratio);
    }
};
