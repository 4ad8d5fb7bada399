import QtQuick
import Lumavert.Ui

// The one-time banner that introduces live translation, placed under the translate control
// with its arrow pointing at it. `pointAt` is the control's bounds and `overlayWidth` the width
// of the item that holds the banner, both in that item's coordinates.
Item {
    id: banner

    property rect pointAt
    property real overlayWidth
    readonly property real bannerWidth: 300
    readonly property real midX: pointAt.x + pointAt.width / 2

    signal dismissed()

    objectName: "translateBanner"
    // Its point of reference, 40 in from its right edge, under the control's middle when there
    // is room; never left of the holder, nor right of it when the holder is wide enough.
    x: Math.min(overlayWidth - bannerWidth, Math.max(0, midX - 260))
    y: pointAt.y + pointAt.height + 10
    width: bannerWidth
    height: card.height

    Rectangle {
        id: shadow
        x: card.x
        y: card.y + 4
        width: card.width
        height: card.height
        radius: 12
        color: Qt.rgba(0, 0, 0, 0.25)
        opacity: 0.5
        Accessible.ignored: true
    }
    Rectangle {
        id: card
        width: banner.bannerWidth
        height: body.implicitHeight + 28
        radius: 12
        color: Tokens.surface
        border.width: 1
        border.color: Tokens.hairline

        Column {
            id: body
            x: 16
            y: 14
            width: parent.width - 32
            spacing: 6
            Item {
                width: parent.width
                height: Math.max(title.implicitHeight, close.height)
                Text {
                    id: title
                    anchors.left: parent.left
                    anchors.right: close.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Translate this meeting live"
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: Typography.sized(15, Font.DemiBold)
                    color: Tokens.ink
                }
                Item {
                    id: close
                    objectName: "translateBannerClose"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    Accessible.role: Accessible.Button
                    Accessible.name: "Dismiss"
                    Accessible.onPressAction: banner.dismissed()
                    activeFocusOnTab: true
                    Keys.onSpacePressed: banner.dismissed()
                    Keys.onReturnPressed: banner.dismissed()
                    FocusMark {}
                    Icon {
                        anchors.centerIn: parent
                        name: "xmark"
                        size: 11
                        color: Tokens.ink2
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: banner.dismissed()
                    }
                }
            }
            Text {
                width: parent.width
                text: "What the others say, in your language, as they speak."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Typography.sized(13, Font.Normal)
                color: Tokens.ink2
            }
        }
    }
    BannerArrow {
        objectName: "translateBannerArrow"
        x: banner.midX - banner.x - 8
        y: -7
    }
}
