#pragma once
// Parent windows for native dialogs: plug-ins ask AppHandle::native_window(label) and
// cast the result with this helper of the running back end.

namespace vantrel::fw {

// With the GTK back end the handle is a GtkWindow*; nullptr when the window is unknown.
template <typename NativeWindowT>
NativeWindowT* dialog_parent(void* native_window) {
  return static_cast<NativeWindowT*>(native_window);
}

}  // namespace vantrel::fw
