// Where each operation of the maker's SDK's interfaces sits in its table of
// virtual functions. Client and library reach one another's operations by
// these positions alone, so a library built to the same table must find every
// call where it expects it; and an operation that no client uses is reported
// when it is called all the same.
//
// A position counts a virtual destructor once, as the first entry; the
// Itanium C++ ABI gives it two entries (the complete and the deleting
// destructor), so behind one the ABI's slot is the position plus one.
#include "kscloudplay.h"
#include "standincontrol.h"
#include "testbounds.h"

#include <QtTest>

#include <cstddef>
#include <cstring>
#include <type_traits>

namespace {

// The entry of a virtual member function in its class's table, read from the
// member-function pointer as the Itanium C++ ABI lays it out: on x86 the
// pointer holds the entry's byte offset plus one; on ARM the offset itself,
// with the mark of a virtual function in the adjustment. -1 for anything else.
template <typename Pmf>
int abiSlot(Pmf pmf)
{
    struct Layout
    {
        std::ptrdiff_t ptr;
        std::ptrdiff_t adj;
    };
    static_assert(sizeof(Pmf) == sizeof(Layout), "a member-function pointer of the Itanium C++ ABI");
    Layout layout;
    std::memcpy(&layout, &pmf, sizeof layout);
    constexpr std::ptrdiff_t entry = sizeof(void *);
#if defined(__arm__) || defined(__aarch64__)
    if (!(layout.adj & 1) || layout.ptr % entry != 0)
        return -1;
    return int(layout.ptr / entry);
#else
    if (!(layout.ptr & 1) || (layout.ptr - 1) % entry != 0)
        return -1;
    return int((layout.ptr - 1) / entry);
#endif
}

template <typename Class, typename Function>
int positionOf(Function Class::*operation)
{
    const int slot = abiSlot(operation);
    if (slot < 0)
        return -1;
    if (!std::has_virtual_destructor<Class>::value)
        return slot;
    return slot >= 2 ? slot - 1 : -1; // 0 and 1 are the destructor's
}

template <typename Class, typename Function>
void row(const char *interface, const char *operation, Function Class::*pointer, int position)
{
    QTest::newRow(qPrintable(QStringLiteral("%1::%2").arg(QLatin1String(interface), QLatin1String(operation))))
        << positionOf(pointer) << position;
}

#define ROW(Interface, Operation, position) row(#Interface, #Operation, &kscp::Interface::Operation, position)

} // namespace

class TstKscPositions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCOMPARE(KSCLOUD_ENV_Init("log"), 0); }
    void init() { standin::reset(); }
    void cleanup()
    {
        QTRY_COMPARE_WITH_TIMEOUT(standin::totalLiveObjects(), 0, testkit::kEventWaitMs);
        QCOMPARE(standin::violations(), QStringList());
    }
    void cleanupTestCase() { QCOMPARE(KSCLOUD_ENV_Deinit(), 0); }

    void destructorsComeFirstOrNotAtAll();
    void operationsSitAtTheirPositions_data();
    void operationsSitAtTheirPositions();
    void reservedOperationsAreReported();
};

void TstKscPositions::destructorsComeFirstOrNotAtAll()
{
    // Where there is one, it comes first: the first operation sits at position 1 (checked below).
    QVERIFY(std::has_virtual_destructor<kscp::IKSCloudPlayer>::value);
    QVERIFY(std::has_virtual_destructor<kscp::IKSCloudDataSource>::value);
    QVERIFY(std::has_virtual_destructor<kscp::IKSCloudDataSourceCallback>::value);
    QVERIFY(!std::has_virtual_destructor<kscp::IKSCloudDisplay>::value);
    QVERIFY(!std::has_virtual_destructor<kscp::IKSCloudDisplayCallback>::value);
}

// Every position of each interface, from the first to the last.
void TstKscPositions::operationsSitAtTheirPositions_data()
{
    QTest::addColumn<int>("read");
    QTest::addColumn<int>("position");

    ROW(IKSCloudPlayer, SetDataSource, 1);
    ROW(IKSCloudPlayer, Reserved2, 2);
    ROW(IKSCloudPlayer, Start, 3);
    ROW(IKSCloudPlayer, Stop, 4);
    ROW(IKSCloudPlayer, GetDisplay, 5);

    ROW(IKSCloudDisplay, SetDisplayCallback, 0);
    ROW(IKSCloudDisplay, SetOutputFormat, 1);
    ROW(IKSCloudDisplay, Reserved2, 2);
    ROW(IKSCloudDisplay, Reserved3, 3);
    ROW(IKSCloudDisplay, HaveVideoFrame, 4);
    ROW(IKSCloudDisplay, Reserved5, 5);
    ROW(IKSCloudDisplay, Reserved6, 6);
    ROW(IKSCloudDisplay, GetVideoFrame, 7);
    ROW(IKSCloudDisplay, LockFrame, 8);
    ROW(IKSCloudDisplay, UnlockFrame, 9);

    ROW(IKSCloudDataSource, SetCallback, 1);
    ROW(IKSCloudDataSource, SetAccessInfo, 2);
    ROW(IKSCloudDataSource, SetPlayParams, 3);
    ROW(IKSCloudDataSource, Reserved4, 4);
    ROW(IKSCloudDataSource, Reserved5, 5);
    ROW(IKSCloudDataSource, Reserved6, 6);
    ROW(IKSCloudDataSource, Reserved7, 7);
    ROW(IKSCloudDataSource, SendKeyEvent, 8);
    ROW(IKSCloudDataSource, SendTouchEvent, 9);
    ROW(IKSCloudDataSource, SendInputText, 10);
    ROW(IKSCloudDataSource, Reserved11, 11);
    ROW(IKSCloudDataSource, Reserved12, 12);
    ROW(IKSCloudDataSource, Reserved13, 13);
    ROW(IKSCloudDataSource, Reserved14, 14);
    ROW(IKSCloudDataSource, Reserved15, 15);
    ROW(IKSCloudDataSource, Reserved16, 16);
    ROW(IKSCloudDataSource, Reserved17, 17);
    ROW(IKSCloudDataSource, Reserved18, 18);
    ROW(IKSCloudDataSource, Reserved19, 19);
    ROW(IKSCloudDataSource, Reserved20, 20);
    ROW(IKSCloudDataSource, Reserved21, 21);
    ROW(IKSCloudDataSource, UpdateStreamParams, 22);

    ROW(IKSCloudDataSourceCallback, OnUpdatePhoneToken, 1);
    ROW(IKSCloudDataSourceCallback, OnReconnectingWithReason, 2);
    ROW(IKSCloudDataSourceCallback, OnReconnecting, 3);
    ROW(IKSCloudDataSourceCallback, OnConnected, 4);
    ROW(IKSCloudDataSourceCallback, OnDisconnectedWithReason, 5);
    ROW(IKSCloudDataSourceCallback, OnDisconnected, 6);
    ROW(IKSCloudDataSourceCallback, OnConnectFailed, 7);
    ROW(IKSCloudDataSourceCallback, OnGetResolutionsInfo, 8);
    ROW(IKSCloudDataSourceCallback, OnGetScreenCapture, 9);
    ROW(IKSCloudDataSourceCallback, OnPlayInfo, 10);
    ROW(IKSCloudDataSourceCallback, OnCopyToRemoteRes, 11);
    ROW(IKSCloudDataSourceCallback, OnTransparentConnected, 12);
    ROW(IKSCloudDataSourceCallback, OnTransparentDisconnected, 13);
    ROW(IKSCloudDataSourceCallback, OnTransparentMsg, 14);
    ROW(IKSCloudDataSourceCallback, OnTransparentBinaryData, 15);
    ROW(IKSCloudDataSourceCallback, OnCopyFromRemote, 16);
    ROW(IKSCloudDataSourceCallback, OnRemoteOrientationChanged, 17);
    ROW(IKSCloudDataSourceCallback, OnNetworkQuality, 18);
    ROW(IKSCloudDataSourceCallback, OnRemoteStartIM, 19);
    ROW(IKSCloudDataSourceCallback, OnRemoteStopIM, 20);

    ROW(IKSCloudDisplayCallback, OnRenderedFirstFrame, 0);
    ROW(IKSCloudDisplayCallback, OnVideoSizeChanged, 1);
    ROW(IKSCloudDisplayCallback, OnRenderFrame, 2);
}

void TstKscPositions::operationsSitAtTheirPositions()
{
    QFETCH(int, read);
    QFETCH(int, position);
    QCOMPARE(read, position);
}

void TstKscPositions::reservedOperationsAreReported()
{
    {
        auto source = kscp::IKSCloudDataSource::Create();
        auto player = kscp::IKSCloudPlayer::Create(kscp::CloudPlayerTypeDefault);
        player->SetDataSource(source);
        QCOMPARE(player->Reserved2(), -1);
        QCOMPARE(player->GetDisplay()->Reserved5(), -1);
        QCOMPARE(source->Reserved11(), -1);
        player->SetDataSource(nullptr);
    }
    const QStringList violations = standin::violations();
    QCOMPARE(violations.size(), 3);
    QVERIFY(violations.at(0).startsWith(QLatin1String("IKSCloudPlayer::Reserved2 ")));
    QVERIFY(violations.at(1).startsWith(QLatin1String("IKSCloudDisplay::Reserved5 ")));
    QVERIFY(violations.at(2).startsWith(QLatin1String("IKSCloudDataSource::Reserved11 ")));
    QCOMPARE(standin::journal(QStringLiteral("IKSCloudDataSource::Reserved11")).size(), 1);
    standin::clearViolations();
}

QTEST_MAIN(TstKscPositions)
#include "tst_kscpositions.moc"
