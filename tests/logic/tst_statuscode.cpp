// The streaming error codes as the sync view reads them: which failures the
// user may retry after checking the network and which mean the phone is unavailable.
#include "zelstatuscode.h"

#include <QtTest>

// classification_data builds rows of state, error code and expected result, and classification
// passes each row through ZELStatusCode::classifyConnectState. With state 2, a code maps to either
// ClassNetworkFailure or ClassUnavailable. With any other state, the state comes back unchanged
// whatever the code. codesAreBuiltUnderTheirGroups checks the code constants against their literal
// text and checks isNetworkFailure on a full code and on a group prefix.
class TstStatusCode : public QObject
{
    Q_OBJECT

private slots:
    void classification_data();
    void classification();
    void codesAreBuiltUnderTheirGroups();
};

void TstStatusCode::classification_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("errCode");
    QTest::addColumn<int>("expected");

    // The expected column is int, so the class values are held as int to match what QTEST
    // compares.
    const int network = ZELStatusCode::ClassNetworkFailure;
    const int unavailable = ZELStatusCode::ClassUnavailable;
    // All twelve of these listed codes are expected to be network failures.
    for (const char *code : {"100104001", "100104002", "100104003", "100108001", "100108002", "100108003",
                             "100211001", "100211002", "100211003", "100221001", "100221002", "100221003"})
        QTest::addRow("listed %s", code) << 2 << QString::fromLatin1(code) << network;
    // The next codes in listed groups are unavailable, so for these groups only the listed full
    // codes count.
    QTest::newRow("next member of a listed group") << 2 << "100104004" << unavailable;
    QTest::newRow("last member of 100221") << 2 << "100221004" << unavailable;
    QTest::newRow("group 100000") << 2 << "100000001" << unavailable;
    // For 100099 and 100666, the expected values treat any code under the group as a network
    // failure, and for 100099 even the bare group code.
    QTest::newRow("member of 100099") << 2 << "100099001" << network;
    QTest::newRow("100099 group code alone") << 2 << "100099" << network;
    QTest::newRow("unlisted code of 100099") << 2 << "100099007" << network;
    QTest::newRow("unlisted code of 100666") << 2 << "100666999" << network;
    // An extra digit, a leading space or a missing digit each gives unavailable, so the code must
    // match exactly and is not trimmed.
    QTest::newRow("listed code plus a digit") << 2 << "1001040011" << unavailable;
    QTest::newRow("listed code with a leading space") << 2 << " 100104001" << unavailable;
    QTest::newRow("prefix of a listed code") << 2 << "10010400" << unavailable;
    QTest::newRow("unknown") << 2 << "-1" << unavailable;
    QTest::newRow("empty") << 2 << "" << unavailable;
    // States other than 2 pass through unchanged, including -1 with an empty code.
    QTest::newRow("connected with a network code") << 1 << "100104001" << 1;
    QTest::newRow("connecting with an unavailable code") << 0 << "100000001" << 0;
    QTest::newRow("no control object") << -1 << "" << -1;
}

void TstStatusCode::classification()
{
    QFETCH(int, state);
    QFETCH(QString, errCode);
    // QTEST compares the result with the current row's expected column.
    QTEST(ZELStatusCode::classifyConnectState(state, errCode), "expected");
}

void TstStatusCode::codesAreBuiltUnderTheirGroups()
{
    QCOMPARE(QLatin1String(ZELStatusCode::kRoot), QLatin1String("100"));
    QCOMPARE(QLatin1String(ZELStatusCode::kGroup100099), QLatin1String("100099"));
    QCOMPARE(QLatin1String(ZELStatusCode::kCode100099100), QLatin1String("100099100"));
    QCOMPARE(QLatin1String(ZELStatusCode::kCode100666020), QLatin1String("100666020"));
    QCOMPARE(QLatin1String(ZELStatusCode::kCode100000002), QLatin1String("100000002"));
    // A full listed code counts as a network failure, but its group prefix alone does not.
    QVERIFY(ZELStatusCode::isNetworkFailure(QLatin1String(ZELStatusCode::kCode100221003)));
    QVERIFY(!ZELStatusCode::isNetworkFailure(QLatin1String(ZELStatusCode::kGroup100221)));
}

QTEST_GUILESS_MAIN(TstStatusCode)
#include "tst_statuscode.moc"
