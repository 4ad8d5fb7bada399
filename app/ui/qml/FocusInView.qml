import QtQuick

// Scrolls `flickable` so that an item inside it that takes the keyboard focus is in view: Tab
// moves on to controls below the fold, and a keyboard user sees where it went. A screen reader
// passes over what is scrolled out of view, so it hears the focused control only once shown.
Item {
    id: follower

    property Flickable flickable
    // Room kept between the item and the edge it is brought to.
    property real margin: 12
    readonly property Item focused: Window.activeFocusItem

    onFocusedChanged: reveal(focused)

    function reveal(item) {
        if (!item || !flickable)
            return
        const content = flickable.contentItem
        let inside = item.parent
        while (inside && inside !== content)
            inside = inside.parent
        if (!inside)
            return
        const top = item.mapToItem(content, 0, 0).y
        const bottom = top + item.height
        const first = flickable.originY
        const last = Math.max(first, flickable.originY + flickable.contentHeight - flickable.height)
        if (top - margin < flickable.contentY)
            flickable.contentY = Math.max(first, top - margin)
        else if (bottom + margin > flickable.contentY + flickable.height)
            flickable.contentY = Math.min(last, bottom + margin - flickable.height)
    }
}
