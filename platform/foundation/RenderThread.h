#pragma once

namespace Platform::RenderThread {

// Whether the calling thread is inside a render call: an audio callback, where nothing may
// allocate, wait for another thread or touch a file. A host may run work of its own there (an LV2
// host runs the plug-in's worker inside `run` while it exports), and code that would write files
// asks this to leave the writing to another thread.
bool inside();

// Marks the calling thread as inside a render call for the scope's life; scopes nest. The thread's
// flag is looked up once: in a plug-in loaded at run time each lookup is a call into the loader.
class Scope {
public:
    Scope();
    ~Scope() {
        if (outer_)
            *inside_ = false;
    }
    Scope(Scope const&) = delete;
    Scope& operator=(Scope const&) = delete;

private:
    bool* const inside_;
    bool const outer_;
};

} // namespace Platform::RenderThread
