// Connects a local page to the client's bridge "nativeObj" and offers the few
// helpers every page uses. A page calls h5.ready(function (bridge, info) {...});
// info is the parsed comInfo ({businessSpace, channel, doMain}).
(function () {
    "use strict";

    function parseInfo(text) {
        try {
            var info = JSON.parse(text || "{}");
            return info && typeof info === "object" ? info : {};
        } catch (e) {
            return {};
        }
    }

    function text(id, value) {
        var el = document.getElementById(id);
        if (el)
            el.textContent = value === undefined || value === null ? "" : String(value);
    }

    // Fills the elements "info-businessSpace", "info-channel" and "info-doMain" where a page has them.
    function showInfo(info) {
        text("info-businessSpace", info.businessSpace);
        text("info-channel", info.channel);
        text("info-doMain", info.doMain);
    }

    function ready(onReady) {
        if (typeof qt === "undefined" || !qt.webChannelTransport) {
            document.body.classList.add("no-bridge");
            return;
        }
        new QWebChannel(qt.webChannelTransport, function (channel) {
            var bridge = channel.objects.nativeObj;
            window.nativeObj = bridge;
            var info = parseInfo(bridge.comInfo);
            showInfo(info);
            bridge.baseInfoChanged.connect(function () { showInfo(parseInfo(bridge.comInfo)); });
            // The client asks before closing the page; a page with nothing to
            // keep agrees at once.
            bridge.onPageClose.connect(function () {
                if (!window.h5.beforeClose || window.h5.beforeClose() !== false)
                    bridge.onJsClose();
            });
            onReady(bridge, info);
        });
    }

    function query(name) {
        var match = new RegExp("[?&]" + name + "=([^&#]*)").exec(window.location.search);
        return match ? decodeURIComponent(match[1]) : "";
    }

    function splitIds(value) {
        return (value || "").split(",").map(function (s) { return s.trim(); })
            .filter(function (s) { return s.length > 0; });
    }

    // Lists phone ids in <ul id=listId>, or the empty text when there are none.
    function showIds(listId, emptyId, ids) {
        var list = document.getElementById(listId);
        list.textContent = "";
        ids.forEach(function (id) {
            var item = document.createElement("li");
            item.textContent = id;
            list.appendChild(item);
        });
        var empty = document.getElementById(emptyId);
        if (empty)
            empty.hidden = ids.length > 0;
    }

    window.h5 = { ready: ready, text: text, query: query, splitIds: splitIds, showIds: showIds, beforeClose: null };
})();
