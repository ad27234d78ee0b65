/* A test-only stand-in for cfgmgr32.dll, for the USB guest's Windows cases.
 *
 * hidapi's Windows backend resolves six configuration-manager functions when
 * it starts. Debian 12's Wine (8.0) lacks CM_Get_Device_Interface_PropertyW
 * and answers CM_Get_Device_Interface_List_SizeW and CM_Locate_DevNodeW with
 * stubs, so hid_init() fails there while Windows has them all. This DLL gives
 * the six over SetupDi, which that Wine implements. It is built by
 * tests/usb/run-case.sh, put beside kt7-flash.exe in the guest only, and
 * loaded in place of Wine's own with WINEDLLOVERRIDES=cfgmgr32=n. It is never
 * shipped.
 *
 * A device node handle is an index into a table of instance IDs, as in
 * cfgmgr32 itself; the table only grows (a test run is short). */
#define _CFGMGR32_
#include <windows.h>
#include <setupapi.h>
#include <cfgmgr32.h>
#include <initguid.h>
#include <devpkey.h>
#include <wchar.h>

/* MinGW-w64 10's cfgmgr32.h lacks this declaration. */
CONFIGRET WINAPI CM_Get_Device_Interface_PropertyW(LPCWSTR path, const DEVPROPKEY *key, DEVPROPTYPE *type,
                                                   PBYTE buffer, PULONG size, ULONG flags);

#define MAX_NODES 256
#define MAX_ID 512

static CRITICAL_SECTION nodes_lock;
static WCHAR nodes[MAX_NODES][MAX_ID];
static DWORD node_count;

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void)instance;
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH)
        InitializeCriticalSection(&nodes_lock);
    return TRUE;
}

/* The handle (from 1) of an instance ID, added on first sight; 0 when full. */
static DEVINST node_of(const WCHAR *id)
{
    DEVINST found = 0;
    DWORD i;
    if (wcslen(id) >= MAX_ID)
        return 0;
    EnterCriticalSection(&nodes_lock);
    for (i = 0; i < node_count && !found; ++i)
        if (_wcsicmp(nodes[i], id) == 0)
            found = i + 1;
    if (!found && node_count < MAX_NODES) {
        wcscpy(nodes[node_count], id);
        found = ++node_count;
    }
    LeaveCriticalSection(&nodes_lock);
    return found;
}

static BOOL id_of(DEVINST node, WCHAR *id)
{
    BOOL known;
    EnterCriticalSection(&nodes_lock);
    known = node >= 1 && node <= node_count;
    if (known)
        wcscpy(id, nodes[node - 1]);
    LeaveCriticalSection(&nodes_lock);
    return known;
}

/* The property protocol: the size first, then the value when it fits. */
static CONFIGRET give(const void *value, ULONG value_size, DEVPROPTYPE value_type, DEVPROPTYPE *type,
                      PBYTE buffer, PULONG size)
{
    if (!type || !size)
        return CR_INVALID_POINTER;
    *type = value_type;
    if (!buffer || *size < value_size) {
        *size = value_size;
        return CR_BUFFER_SMALL;
    }
    memcpy(buffer, value, value_size);
    *size = value_size;
    return CR_SUCCESS;
}

static CONFIGRET give_string(const WCHAR *text, DEVPROPTYPE *type, PBYTE buffer, PULONG size)
{
    return give(text, (ULONG)((wcslen(text) + 1) * sizeof(WCHAR)), DEVPROP_TYPE_STRING, type, buffer, size);
}

/* Calls `visit(path, context)` for each interface of the class (present ones
 * when `present`) until it returns FALSE. */
typedef BOOL (*interface_visitor)(const WCHAR *path, HDEVINFO set, SP_DEVINFO_DATA *device, void *context);

static BOOL each_interface(const GUID *guid, BOOL present, interface_visitor visit, void *context)
{
    HDEVINFO set = SetupDiGetClassDevsW(guid, NULL, NULL, DIGCF_DEVICEINTERFACE | (present ? DIGCF_PRESENT : 0));
    SP_DEVICE_INTERFACE_DATA iface;
    DWORD index;
    BOOL go_on = TRUE;
    if (set == INVALID_HANDLE_VALUE)
        return FALSE;
    iface.cbSize = sizeof(iface);
    for (index = 0; go_on && SetupDiEnumDeviceInterfaces(set, NULL, guid, index, &iface); ++index) {
        union {
            SP_DEVICE_INTERFACE_DETAIL_DATA_W detail;
            BYTE bytes[sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W) + MAX_ID * sizeof(WCHAR)];
        } data;
        SP_DEVINFO_DATA device;
        data.detail.cbSize = sizeof(data.detail);
        device.cbSize = sizeof(device);
        if (SetupDiGetDeviceInterfaceDetailW(set, &iface, &data.detail, sizeof(data), NULL, &device))
            go_on = visit(data.detail.DevicePath, set, &device, context);
    }
    SetupDiDestroyDeviceInfoList(set);
    return TRUE;
}

struct list_context {
    WCHAR *buffer; /* NULL: count only */
    ULONG capacity;
    ULONG used; /* characters, without the closing NUL */
};

static BOOL add_to_list(const WCHAR *path, HDEVINFO set, SP_DEVINFO_DATA *device, void *context)
{
    struct list_context *list = context;
    const ULONG length = (ULONG)wcslen(path) + 1;
    (void)set;
    (void)device;
    if (list->buffer && list->used + length < list->capacity)
        memcpy(list->buffer + list->used, path, length * sizeof(WCHAR));
    list->used += length;
    return TRUE;
}

CONFIGRET WINAPI CM_Get_Device_Interface_List_SizeW(PULONG length, LPGUID guid, DEVINSTID_W device, ULONG flags)
{
    struct list_context list = {NULL, 0, 0};
    if (!length || !guid)
        return CR_INVALID_POINTER;
    if (device)
        return CR_INVALID_DATA; /* hidapi asks for a whole class only */
    if (!each_interface(guid, !(flags & CM_GET_DEVICE_INTERFACE_LIST_ALL_DEVICES), add_to_list, &list))
        return CR_FAILURE;
    *length = list.used + 1;
    return CR_SUCCESS;
}

CONFIGRET WINAPI CM_Get_Device_Interface_ListW(LPGUID guid, DEVINSTID_W device, PWCHAR buffer, ULONG length,
                                               ULONG flags)
{
    struct list_context list = {buffer, length, 0};
    if (!buffer || !guid)
        return CR_INVALID_POINTER;
    if (device)
        return CR_INVALID_DATA;
    if (!each_interface(guid, !(flags & CM_GET_DEVICE_INTERFACE_LIST_ALL_DEVICES), add_to_list, &list))
        return CR_FAILURE;
    /* A device arrived between the size and the list: the caller asks again. */
    if (list.used + 1 > length)
        return CR_BUFFER_SMALL;
    buffer[list.used] = L'\0';
    return CR_SUCCESS;
}

struct find_context {
    const WCHAR *path;
    WCHAR id[MAX_ID];
    BOOL found;
};

static BOOL match_path(const WCHAR *path, HDEVINFO set, SP_DEVINFO_DATA *device, void *context)
{
    struct find_context *find = context;
    if (_wcsicmp(path, find->path) != 0)
        return TRUE;
    find->found = SetupDiGetDeviceInstanceIdW(set, device, find->id, MAX_ID, NULL);
    return FALSE;
}

CONFIGRET WINAPI CM_Get_Device_Interface_PropertyW(LPCWSTR path, const DEVPROPKEY *key, DEVPROPTYPE *type,
                                                   PBYTE buffer, PULONG size, ULONG flags)
{
    struct find_context find;
    /* GUID_DEVINTERFACE_HID */
    static const GUID hid_class = {0x4d1e55b2, 0xf16f, 0x11cf, {0x88, 0xcb, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};
    (void)flags;
    if (!path || !key)
        return CR_INVALID_POINTER;
    /* Only the instance ID is asked for, and only of HID interfaces. */
    if (!IsEqualDevPropKey(*key, DEVPKEY_Device_InstanceId))
        return CR_NO_SUCH_VALUE;
    find.path = path;
    find.found = FALSE;
    each_interface(&hid_class, FALSE, match_path, &find);
    if (!find.found)
        return CR_NO_SUCH_DEVICE_INTERFACE;
    return give_string(find.id, type, buffer, size);
}

CONFIGRET WINAPI CM_Locate_DevNodeW(PDEVINST node, DEVINSTID_W id, ULONG flags)
{
    HDEVINFO set;
    SP_DEVINFO_DATA device;
    BOOL exists;
    (void)flags;
    if (!node)
        return CR_INVALID_POINTER;
    if (!id || !*id)
        return CR_INVALID_DATA;
    set = SetupDiCreateDeviceInfoList(NULL, NULL);
    if (set == INVALID_HANDLE_VALUE)
        return CR_FAILURE;
    device.cbSize = sizeof(device);
    exists = SetupDiOpenDeviceInfoW(set, id, NULL, 0, &device);
    SetupDiDestroyDeviceInfoList(set);
    if (!exists)
        return CR_NO_SUCH_DEVNODE;
    *node = node_of(id);
    return *node ? CR_SUCCESS : CR_OUT_OF_MEMORY;
}

/* Wine keeps no parent link that SetupDi shows: every node is a root, so a
 * device has no USB port location here, as under Wine in general. */
CONFIGRET WINAPI CM_Get_Parent(PDEVINST parent, DEVINST node, ULONG flags)
{
    WCHAR id[MAX_ID];
    (void)flags;
    if (!parent)
        return CR_INVALID_POINTER;
    return id_of(node, id) ? CR_NO_SUCH_DEVNODE : CR_INVALID_DEVNODE;
}

/* Registry properties that the device keys hold, by the property key. */
static DWORD registry_property_of(const DEVPROPKEY *key)
{
    if (IsEqualDevPropKey(*key, DEVPKEY_Device_HardwareIds))
        return SPDRP_HARDWAREID;
    if (IsEqualDevPropKey(*key, DEVPKEY_Device_CompatibleIds))
        return SPDRP_COMPATIBLEIDS;
    if (IsEqualDevPropKey(*key, DEVPKEY_Device_LocationInfo))
        return SPDRP_LOCATION_INFORMATION;
    if (IsEqualDevPropKey(*key, DEVPKEY_Device_LocationPaths))
        return SPDRP_LOCATION_PATHS;
    return (DWORD)-1;
}

CONFIGRET WINAPI CM_Get_DevNode_PropertyW(DEVINST node, const DEVPROPKEY *key, DEVPROPTYPE *type, PBYTE buffer,
                                          PULONG size, ULONG flags)
{
    WCHAR id[MAX_ID];
    HDEVINFO set;
    SP_DEVINFO_DATA device;
    BYTE value[4096];
    DWORD value_size = 0, registry_type = 0, property;
    DEVPROPTYPE value_type = 0;
    BOOL read;
    (void)flags;
    if (!key)
        return CR_INVALID_POINTER;
    if (!id_of(node, id))
        return CR_INVALID_DEVNODE;
    if (IsEqualDevPropKey(*key, DEVPKEY_Device_InstanceId))
        return give_string(id, type, buffer, size);

    set = SetupDiCreateDeviceInfoList(NULL, NULL);
    if (set == INVALID_HANDLE_VALUE)
        return CR_FAILURE;
    device.cbSize = sizeof(device);
    if (!SetupDiOpenDeviceInfoW(set, id, NULL, 0, &device)) {
        SetupDiDestroyDeviceInfoList(set);
        return CR_NO_SUCH_DEVNODE;
    }
    property = registry_property_of(key);
    if (property != (DWORD)-1) {
        read = SetupDiGetDeviceRegistryPropertyW(set, &device, property, &registry_type, value, sizeof(value),
                                                 &value_size);
        value_type = registry_type == REG_MULTI_SZ ? DEVPROP_TYPE_STRING_LIST : DEVPROP_TYPE_STRING;
    } else {
        read = SetupDiGetDevicePropertyW(set, &device, key, &value_type, value, sizeof(value), &value_size, 0);
    }
    SetupDiDestroyDeviceInfoList(set);
    if (!read)
        return CR_NO_SUCH_VALUE;
    return give(value, value_size, value_type, type, buffer, size);
}
