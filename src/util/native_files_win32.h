#pragma once
// The native file calls that the Win32 interface has no equal for (a folder created and opened
// in one call, an entry opened relative to its folder's handle, a folder listed through its
// handle, one piece of a handle's information asked or set alone), bound once from ntdll,
// which every process has loaded. A call ntdll lacks is null.
#include <windows.h>
#include <winternl.h>

struct TNativeFileCalls {
  NTSTATUS(NTAPI* Create)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK,
                          PLARGE_INTEGER, ULONG, ULONG, ULONG, ULONG, PVOID, ULONG) = nullptr;
  NTSTATUS(NTAPI* Open)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK, ULONG,
                        ULONG) = nullptr;
  NTSTATUS(NTAPI* QueryDirectory)(HANDLE, HANDLE, PVOID, PVOID, PIO_STATUS_BLOCK, PVOID, ULONG,
                                  FILE_INFORMATION_CLASS, BOOLEAN, PUNICODE_STRING,
                                  BOOLEAN) = nullptr;
  NTSTATUS(NTAPI* QueryInformation)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG,
                                    FILE_INFORMATION_CLASS) = nullptr;
  NTSTATUS(NTAPI* SetInformation)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG,
                                  FILE_INFORMATION_CLASS) = nullptr;
  NTSTATUS(NTAPI* QueryObject)(HANDLE, OBJECT_INFORMATION_CLASS, PVOID, ULONG, PULONG) = nullptr;
};

const TNativeFileCalls& NativeFileCalls();

// Marks what the handle (opened with DELETE access) names to go when its last handle closes; a
// folder must be empty by then. A failed or missing call is a negative status.
NTSTATUS MarkDeleted(HANDLE handle);
// The access the handle was opened with; false when the system cannot tell.
bool GrantedAccessOf(HANDLE handle, ACCESS_MASK& access);
