import QtQuick

// A list inside a page's scroll view that makes only the rows near the part of the page in
// view: a Repeater makes every row of a long list at once, and a 10,000-line transcript then
// costs gigabytes. The list is as tall as its rows (estimated for those not made yet) and moves
// a viewport the height of the page down itself as the page scrolls.
Item {
    id: area

    // The page's scroll view; rows are made only while there is one.
    property Flickable flickable: null
    property alias model: list.model
    property alias delegate: list.delegate
    property alias spacing: list.spacing
    // The rows made now, for a test or a caller that looks one up.
    readonly property alias view: list
    // While a row is being made away from the page's view.
    property bool placing: false

    // Where this list starts in the page's content. The page's content height changes whenever
    // something above the list changes size, so it stands for the layout here.
    readonly property real pageTop: {
        if (!flickable)
            return 0
        void flickable.contentHeight
        void area.y
        return area.mapToItem(flickable.contentItem, 0, 0).y
    }
    readonly property real shownTop: flickable
        ? Math.max(0, Math.min(flickable.contentY - pageTop, height - flickable.height)) : 0

    implicitHeight: list.contentHeight

    // The middle of a row in the page's content, the row made first when it was not: -1 when
    // there is no such row. A row made here has an estimated place until those around it are.
    function rowMiddle(index) {
        let row = list.itemAtIndex(index)
        const made = !row
        if (made) {
            // The list moves alone for a moment; following the page would undo that.
            placing = true
            list.positionViewAtIndex(index, ListView.Beginning)
            list.forceLayout()
            row = list.itemAtIndex(index)
        }
        const middle = row ? pageTop + row.y - list.originY + row.height / 2 : -1
        if (made) {
            placing = false
            sync()
        }
        return middle
    }
    function rowAt(index) { return list.itemAtIndex(index) }

    function sync() {
        if (!placing)
            list.contentY = list.originY + area.shownTop
    }

    onShownTopChanged: sync()

    ListView {
        id: list
        width: area.width
        y: area.shownTop
        // As tall as the page's view, never as the rows: the area follows those, and a list
        // height that did too would loop.
        height: area.flickable ? area.flickable.height : 0
        // The page scrolls; this list only follows it.
        interactive: false
        keyNavigationEnabled: false
        currentIndex: -1
        boundsBehavior: Flickable.StopAtBounds
        // A screen either side, so a short scroll shows rows already laid out.
        cacheBuffer: Math.max(0, height)
        onOriginYChanged: area.sync()
        onHeightChanged: area.sync()
    }
}
