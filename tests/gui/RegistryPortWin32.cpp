#include "tests/gui/GuiSupport.h"

#include <windows.h>

namespace {

constexpr const wchar_t* SerialComm = L"HARDWARE\\DEVICEMAP\\SERIALCOMM";

} // namespace

TRegistryPort::TRegistryPort(const wchar_t* sDevice, const wchar_t* sCom) : FsDevice(sDevice) {
    HKEY hKey = nullptr;
    if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, SerialComm, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                          &hKey, nullptr) != ERROR_SUCCESS)
        return;
    ::RegSetValueExW(hKey, sDevice, 0, REG_SZ, reinterpret_cast<const BYTE*>(sCom),
                     static_cast<DWORD>((wcslen(sCom) + 1) * sizeof(wchar_t)));
    ::RegCloseKey(hKey);
}

void TRegistryPort::Remove() {
    HKEY hKey = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, SerialComm, 0, KEY_SET_VALUE, &hKey) == ERROR_SUCCESS) {
        ::RegDeleteValueW(hKey, FsDevice.c_str());
        ::RegCloseKey(hKey);
    }
}
