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

    // Fills a page's <dl class="info"> with the base information.
    function showInfo(info) {
        var list = document.querySelector("dl.info");
        if (!list)
            return;
        list.textContent = "";
        [["服务地址", info.doMain], ["业务空间", info.businessSpace], ["渠道", info.channel]].forEach(function (row) {
            var term = document.createElement("dt");
            term.textContent = row[0];
            var value = document.createElement("dd");
            value.textContent = row[1] === undefined || row[1] === null ? "" : String(row[1]);
            list.appendChild(term);
            list.appendChild(value);
        });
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

    // Shows the bridge's phone ids (cids) in the page's "count", "ids" and
    // "empty" elements and follows them as they change.
    function followCids(bridge) {
        function show(value) {
            var ids = splitIds(value);
            text("count", ids.length);
            var list = document.getElementById("ids");
            list.textContent = "";
            ids.forEach(function (id) {
                var item = document.createElement("li");
                item.textContent = id;
                list.appendChild(item);
            });
            document.getElementById("empty").hidden = ids.length > 0;
        }
        show(bridge.cids);
        if (bridge.dataChanged)
            bridge.dataChanged.connect(show);
    }

    // The page's own close button asks the client to close it.
    function closeButton(bridge, id) {
        var button = document.getElementById(id || "close");
        if (button)
            button.onclick = function () { bridge.onJsClose(); };
    }

    window.h5 = { ready: ready, text: text, query: query, followCids: followCids, closeButton: closeButton,
                  beforeClose: null };
})();
