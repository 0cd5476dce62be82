/*
 * Maps key codes with two fixed tables. The first holds virtual keys with their Linux input-event
 * codes and names; the second holds the phone's own keys in the maker's codes and Linux codes.
 * Lookups scan the tables in order and take the first match. name looks at phone keys before
 * ordinary ones and picks the column by SDK.
 */
#include "keycodes.h"

namespace standin {

namespace {

// One row: a virtual-key code, its Linux input-event code and a readable name.
struct Key
{
    int virtualKey;
    int linuxCode;
    const char *name;
};

// Some Linux codes appear twice, for example 42 for both Shift and LShift. Looking up 42 by Linux
// code therefore returns "Shift", the earlier row, while both 0x10 and 0xA0 translate to 42.
// Letters and digits follow the same row pattern: 0x41 "A" maps to 30 and 0x30 "0" maps to 11.
const Key kKeys[] = {
    {0x08, 14, "Backspace"}, {0x09, 15, "Tab"},       {0x0D, 28, "Enter"},     {0x10, 42, "Shift"},
    {0x11, 29, "Ctrl"},      {0x12, 56, "Alt"},       {0x13, 119, "Pause"},    {0x14, 58, "CapsLock"},
    {0x1B, 1, "Esc"},        {0x20, 57, "Space"},     {0x21, 104, "PageUp"},   {0x22, 109, "PageDown"},
    {0x23, 107, "End"},      {0x24, 102, "Home"},     {0x25, 105, "Left"},     {0x26, 103, "Up"},
    {0x27, 106, "Right"},    {0x28, 108, "Down"},     {0x2D, 110, "Insert"},   {0x2E, 111, "Delete"},
    {0x30, 11, "0"},         {0x31, 2, "1"},          {0x32, 3, "2"},          {0x33, 4, "3"},
    {0x34, 5, "4"},          {0x35, 6, "5"},          {0x36, 7, "6"},          {0x37, 8, "7"},
    {0x38, 9, "8"},          {0x39, 10, "9"},         {0x41, 30, "A"},         {0x42, 48, "B"},
    {0x43, 46, "C"},         {0x44, 32, "D"},         {0x45, 18, "E"},         {0x46, 33, "F"},
    {0x47, 34, "G"},         {0x48, 35, "H"},         {0x49, 23, "I"},         {0x4A, 36, "J"},
    {0x4B, 37, "K"},         {0x4C, 38, "L"},         {0x4D, 50, "M"},         {0x4E, 49, "N"},
    {0x4F, 24, "O"},         {0x50, 25, "P"},         {0x51, 16, "Q"},         {0x52, 19, "R"},
    {0x53, 31, "S"},         {0x54, 20, "T"},         {0x55, 22, "U"},         {0x56, 47, "V"},
    {0x57, 17, "W"},         {0x58, 45, "X"},         {0x59, 21, "Y"},         {0x5A, 44, "Z"},
    {0x60, 82, "Num0"},      {0x61, 79, "Num1"},      {0x62, 80, "Num2"},      {0x63, 81, "Num3"},
    {0x64, 75, "Num4"},      {0x65, 76, "Num5"},      {0x66, 77, "Num6"},      {0x67, 71, "Num7"},
    {0x68, 72, "Num8"},      {0x69, 73, "Num9"},      {0x6A, 55, "Num*"},      {0x6B, 78, "Num+"},
    {0x6D, 74, "Num-"},      {0x70, 59, "F1"},        {0x71, 60, "F2"},        {0x72, 61, "F3"},
    {0x73, 62, "F4"},        {0x74, 63, "F5"},        {0x75, 64, "F6"},        {0x76, 65, "F7"},
    {0x77, 66, "F8"},        {0x78, 67, "F9"},        {0x79, 68, "F10"},       {0x7A, 87, "F11"},
    {0x7B, 88, "F12"},       {0x90, 69, "NumLock"},   {0xA0, 42, "LShift"},    {0xA1, 54, "RShift"},
    {0xA2, 29, "LCtrl"},     {0xA3, 97, "RCtrl"},     {0xA4, 56, "LAlt"},      {0xA5, 100, "RAlt"},
    {0xBA, 39, ";"},         {0xBB, 13, "="},         {0xBC, 51, ","},         {0xBD, 12, "-"},
    {0xBE, 52, "."},         {0xBF, 53, "/"},         {0xC0, 41, "`"},         {0xDB, 26, "["},
    {0xDC, 43, "\\"},        {0xDD, 27, "]"},         {0xDE, 40, "'"},
};

// The phone's own keys: the maker's codes and the Linux codes Baidu's SDK takes.
struct PhoneKey
{
    // One of the five codes 4081 to 4085.
    int makerCode;
    int linuxCode;
    const char *name;
};

const PhoneKey kPhoneKeys[] = {
    {4081, 172, "HOME"}, {4082, 158, "BACK"}, {4083, 139, "MENU"}, {4084, 115, "VOLUME_UP"}, {4085, 114, "VOLUME_DOWN"},
};

} // namespace

// Scans in table order. For example, 0x0D gives 28, and a code missing from the table, such as
// 0x7C, gives 0.
int KeyCodes::linuxFromVirtualKey(int virtualKey)
{
    for (const Key &k : kKeys) {
        if (k.virtualKey == virtualKey)
            return k.linuxCode;
    }
    return 0;
}

QString KeyCodes::name(Sdk sdk, int code)
{
    for (const PhoneKey &k : kPhoneKeys) {
        // The phone keys are checked first. With Sdk::Kscp the maker's column is compared, so 4082
        // gives "BACK"; with any other SDK the Linux column is compared, so 158 gives "BACK".
        if ((sdk == Sdk::Kscp ? k.makerCode : k.linuxCode) == code)
            return QLatin1String(k.name);
    }
    for (const Key &k : kKeys) {
        // The same choice of column applies here. Kscp 0x0D and the other SDK's 28 both give
        // "Enter".
        if ((sdk == Sdk::Kscp ? k.virtualKey : k.linuxCode) == code)
            return QLatin1String(k.name);
    }
    // An unknown code comes back as its decimal number, for example "9999".
    return QString::number(code);
}

QString KeyCodes::actionName(int action)
{
    // Actions are numbered 1 for down, 2 for up and 3 for click. Any other value, such as 0 or 4,
    // prints as its number.
    switch (action) {
    case 1:
        return QStringLiteral("down");
    case 2:
        return QStringLiteral("up");
    case 3:
        return QStringLiteral("click");
    default:
        return QString::number(action);
    }
}

} // namespace standin
