// The numbers the device model and both SDK adapters agree on: what a touch or
// key action means, the phone keys, the stream sizes of each view, and which
// SDK serves a phone. Every other file takes them from here.
#pragma once

namespace ZELControl {

// Touch actions of ZELPhoneControlBase::onMouseEvent; positions are 0..1.
constexpr int kTouchDown = 1;
constexpr int kTouchUp = 2;
constexpr int kTouchMove = 3;

// Key actions of ZELPhoneControlBase::onKeyEvent: a keyboard key (native
// virtual-key code) pressed or released, or one of the phone keys below.
constexpr int kKeyPressed = 1;
constexpr int kKeyReleased = 2;
constexpr int kPhoneKey = 3;

// Phone keys, sent with kPhoneKey.
constexpr int kKeyHome = 4081;
constexpr int kKeyBack = 4082;
constexpr int kKeyMenu = 4083;
constexpr int kKeyVolumeUp = 4084;
constexpr int kKeyVolumeDown = 4085;

// Stream sizes in pixels. Thumbnails are scaled by the device page's zoom
// (ZELPhoneControlBase::ratio); sync tiles and players are not.
constexpr int kPlayWidth = 720;
constexpr int kPlayHeight = 1280;
constexpr int kThumbnailWidth = 216;
constexpr int kThumbnailHeight = 384;
constexpr int kSyncWidth = 151;
constexpr int kSyncHeight = 268;

// LogicStruct::device_node::cloudDeviceStatus of a phone that Baidu's SDK
// serves; every other value means the maker's SDK.
constexpr int kBaiduSdk = 2;

constexpr bool isBaiduPhone(int cloudDeviceStatus) { return cloudDeviceStatus == kBaiduSdk; }

} // namespace ZELControl
