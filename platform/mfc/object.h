// CObject: the root of the class library's objects. Objects are not copyable,
// as in the class library. Run-time class information and dynamic creation are
// added with the window core.
#pragma once

class CObject {
public:
    virtual ~CObject() = default;

    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

protected:
    CObject() = default;
};
