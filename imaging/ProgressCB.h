#pragma once
// A listener for the progress of a long operation. The caller never owns the listener.

namespace PictavelCore {

class ProgressCB {
public:
    virtual ~ProgressCB() = default;
    // percent runs from 0 to 100; true asks the caller to go on, false to stop.
    virtual bool Progress(int percent) = 0;
};

}  // namespace PictavelCore
