// The ids of the living players of Baidu's SDK stand-in.
#pragma once

class SwPlayerIds
{
public:
    static unsigned add();
    static void remove(unsigned id);
    static bool isLive(unsigned id);
};
