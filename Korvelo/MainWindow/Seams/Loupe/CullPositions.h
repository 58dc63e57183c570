#pragma once

// Notes the positions culled in the loupe, which give the culling pace.
class CullPositions
{
public:
    virtual ~CullPositions() = default;

    virtual void noteCullPosition(int position) = 0;
};
