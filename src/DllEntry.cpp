// SPDX-License-Identifier: MIT
// The entry of objdigest.dll as mingw-w64 builds it: on its first load the DLL pins
// itself, so that FreeLibrary leaves it loaded and a later LoadLibraryW takes the
// same copy. The runtimes linked into it cannot be unloaded cleanly: libstdc++'s
// exception globals are thread-local through libgcc's emulated TLS, which takes a
// TLS index (winpthreads' pthread_key_create, TlsAlloc) that nothing gives back, on
// 32-bit Windows the unwinder takes one more at every load, and their memory stays
// behind. A host that loaded and freed the DLL in a loop would run out of TLS indexes
// after about a thousand cycles; pinned, the DLL costs them once per process.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    // The address of this function names the DLL. A pin that failed would leave the
    // DLL as unloadable as it was; the load goes on.
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                       reinterpret_cast<LPCWSTR>(&DllMain), &self);
  }
  return TRUE;
}
