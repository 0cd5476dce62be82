// The stand-in data source: records what the client configures and sends, and
// feeds the phone's memory so the input shows on its screen.
#pragma once

#include "iksclouddatasource.h"

#include <memory>

namespace kscp {

class KsSourceState;

class KsCloudDataSource final : public IKSCloudDataSource
{
public:
    KsCloudDataSource();
    ~KsCloudDataSource() override;

    int SetCallback(IKSCloudDataSourceCallback *callback) override;
    int SetAccessInfo(const CloudAccessInfo *info) override;
    int SetPlayParams(const CloudPlayParams *params) override;
    int Reserved4() override;
    int Reserved5() override;
    int Reserved6() override;
    int Reserved7() override;
    int SendKeyEvent(int action, int key) override;
    int SendTouchEvent(int action, int count, const int *xs, const int *ys) override;
    int SendInputText(const char *text, int length) override;
    int Reserved11() override;
    int Reserved12() override;
    int Reserved13() override;
    int Reserved14() override;
    int Reserved15() override;
    int Reserved16() override;
    int Reserved17() override;
    int Reserved18() override;
    int Reserved19() override;
    int Reserved20() override;
    int Reserved21() override;
    int UpdateStreamParams(int latencyMs, float quality) override;

    std::shared_ptr<KsSourceState> state() const { return m_state; }

private:
    const std::shared_ptr<KsSourceState> m_state;
};

} // namespace kscp
