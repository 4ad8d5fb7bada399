import QtQuick
import QtQuick.Controls.Basic as C
import Lumavert.Ui

// The floating voice-message card: a header with the batch's menu and close, the scrolling list
// (summary, translate all, one card per message, the default-opener offer, the saved note) and a
// footer with Copy / Reply or the reply composer. It measures its list and footer and reports
// them, and the panel sizes the window from them.
Item {
    id: view

    // The model of the batch (VoiceMessagePanelModel).
    property QtObject panel
    // The panel controller: the card's height and the shadow's margin.
    property QtObject host
    readonly property real margin: host ? host.margin : 30
    readonly property real cardHeight: host ? host.cardHeight : 180
    readonly property real radius: 22
    readonly property bool ready: panel ? panel.allReady : false
    readonly property color green: Tokens.dark ? Qt.rgba(68 / 255, 207 / 255, 122 / 255, 1) : Qt.rgba(30 / 255, 113 / 255, 66 / 255, 1)

    objectName: "voiceMessagePanel"
    width: 540 + 2 * margin
    height: cardHeight + 2 * margin

    // The "More" menu, made at its first opening: the native menus' module and an item for every
    // language wait for someone to ask.
    property QtObject moreMenu: null
    function openMoreMenu() {
        if (!moreMenu)
            moreMenu = Qt.createComponent("VoiceMessageMoreMenu.qml").createObject(view, { view: view })
        moreMenu.open(moreButton)
    }

    function reportHeights() {
        if (panel)
            panel.reportHeights(listContent.implicitHeight, footer.implicitHeight)
    }
    function reportDrawn() {
        const window = Window.window
        if (window && window.setDrawn)
            window.setDrawn(Qt.rect(card.x, card.y, card.width, card.height), view.radius)
    }
    function focusReply() { composerLoader.item && composerLoader.item.focusField() }

    Shortcut {
        sequence: "Escape"
        onActivated: view.panel.close()
    }

    Item {
        id: card
        objectName: "card"
        x: view.margin
        y: view.margin
        width: 540
        height: view.cardHeight
        onHeightChanged: view.reportDrawn()
        Component.onCompleted: view.reportDrawn()

        Repeater {
            model: view.margin > 0 ? 4 : 0
            delegate: Rectangle {
                required property int index
                x: -(index + 1) * 3
                y: -(index + 1) * 3 + 4
                width: card.width + (index + 1) * 6
                height: card.height + (index + 1) * 6
                radius: view.radius + (index + 1) * 3
                color: "transparent"
                border.width: 3
                border.color: Qt.rgba(0, 0, 0, (Tokens.dark ? 0.16 : 0.06) * (4 - index) / 4)
            }
        }
        Rectangle {
            anchors.fill: parent
            visible: view.margin === 0
            radius: view.radius
            color: Tokens.surface
        }
        GlassSurface {
            anchors.fill: parent
            glassStyle: "floating"
            radius: view.radius
            busy: view.panel !== null && (!view.panel.allReady || view.panel.summary.state === "working")
        }

        // Header.
        Item {
            id: header
            objectName: "panelHeader"
            width: parent.width
            height: 52
            Icon {
                id: waveIcon
                x: 20
                anchors.verticalCenter: parent.verticalCenter
                name: "waveform"
                size: 16
                color: Tokens.primary
            }
            Text {
                objectName: "panelTitle"
                x: waveIcon.x + waveIcon.width + 8
                anchors.verticalCenter: parent.verticalCenter
                text: view.panel ? view.panel.title : ""
                textFormat: Text.PlainText
                font: Typography.sized(12, Font.DemiBold)
                color: Tokens.floatingInk(0.76)
            }
            Item {
                id: moreButton
                objectName: "moreMenu"
                x: closeButton.x - 8 - width
                anchors.verticalCenter: parent.verticalCenter
                width: 24
                height: 24
                Accessible.role: Accessible.ButtonMenu
                Accessible.name: "More"
                Accessible.onPressAction: view.openMoreMenu()
                activeFocusOnTab: true
                Keys.onSpacePressed: view.openMoreMenu()
                Keys.onReturnPressed: view.openMoreMenu()
                FocusMark {}
                Icon {
                    anchors.centerIn: parent
                    name: "ellipsis.circle"
                    size: 14
                    color: Tokens.floatingInk(0.76)
                }
                TapHandler { onTapped: view.openMoreMenu() }
            }
            Item {
                id: closeButton
                objectName: "closeButton"
                x: parent.width - 20 - width
                anchors.verticalCenter: parent.verticalCenter
                width: 24
                height: 24
                Accessible.role: Accessible.Button
                Accessible.name: "Close"
                Accessible.onPressAction: view.panel.close()
                activeFocusOnTab: true
                Keys.onSpacePressed: view.panel.close()
                Keys.onReturnPressed: view.panel.close()
                FocusMark {}
                Icon {
                    anchors.centerIn: parent
                    name: "xmark"
                    size: 12
                    color: Tokens.floatingInk(0.76)
                }
                HoverHandler { id: closeHover }
                TapHandler { onTapped: view.panel.close() }
                ShellToolTip {
                    text: "Close (Esc)"
                    shown: closeHover.hovered
                }
            }
        }

        // The list.
        Flickable {
            id: list
            objectName: "panelList"
            y: header.height
            width: parent.width
            height: Math.max(0, parent.height - header.height - footer.height)
            contentWidth: width
            contentHeight: listContent.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            C.ScrollBar.vertical: C.ScrollBar { policy: C.ScrollBar.AsNeeded }

            Column {
                id: listContent
                x: 20
                width: list.width - 40
                spacing: 12
                bottomPadding: 12
                onImplicitHeightChanged: view.reportHeights()

                // The summary.
                Row {
                    objectName: "summaryWorking"
                    visible: view.panel !== null && view.panel.summary.state === "working"
                    spacing: 8
                    BusySpinner {
                        anchors.verticalCenter: parent.verticalCenter
                        implicitWidth: 14
                        implicitHeight: 14
                        running: parent.visible
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Summarizing…"
                        font: Typography.sized(12, Font.Normal)
                        color: Tokens.floatingInk(0.76)
                    }
                }
                Item {
                    objectName: "summaryBlock"
                    visible: view.panel !== null && view.panel.summary.state === "done"
                    width: parent.width
                    height: visible ? summaryColumn.implicitHeight + 24 : 0
                    Rectangle {
                        anchors.fill: parent
                        radius: 12
                        color: Tokens.alpha(Tokens.primaryContainer, 0.6)
                    }
                    Column {
                        id: summaryColumn
                        x: 12
                        y: 12
                        width: parent.width - 24
                        spacing: 4
                        Text {
                            textFormat: Text.PlainText
                            text: "In short"
                            font: Typography.sized(12, Font.DemiBold)
                            color: Tokens.floatingInk(0.58)
                        }
                        Paragraph {
                            objectName: "summaryText"
                            width: parent.width
                            text: parent.parent.visible ? view.panel.summary.text : ""
                            emphasis: true
                        }
                    }
                }
                ErrorLine {
                    objectName: "summaryError"
                    visible: view.panel !== null && view.panel.summary.state === "failed"
                    width: parent.width
                    message: visible ? view.panel.summary.text : ""
                    onRetry: view.panel.summarize()
                }

                PlainButton {
                    objectName: "translateAllButton"
                    visible: view.panel !== null && view.panel.translateAllShown
                    symbol: "character.bubble"
                    symbolColor: Tokens.primary
                    title: view.panel ? view.panel.translateAllTitle : ""
                    onClicked: view.panel.translate("", "")
                }

                Repeater {
                    model: view.panel ? view.panel.cardRows : null
                    delegate: MessageCard {
                        required card
                        width: listContent.width
                        panel: view.panel
                    }
                }

                // The offer to open voice notes with the app.
                Item {
                    objectName: "defaultOffer"
                    visible: view.panel !== null && view.panel.offerShown
                    width: parent.width
                    height: visible ? Math.max(offerText.implicitHeight, offerYes.implicitHeight) + 16 : 0
                    Rectangle {
                        anchors.fill: parent
                        radius: 10
                        color: Tokens.group
                    }
                    Text {
                        textFormat: Text.PlainText
                        id: offerText
                        x: 8
                        anchors.verticalCenter: parent.verticalCenter
                        width: offerNo.x - 12 - x
                        text: "Open voice notes like this with Lumavert next time? A double-click will bring them here."
                        wrapMode: Text.Wrap
                        font: Typography.sized(12, Font.Normal)
                        color: Tokens.floatingInk(1.0)
                    }
                    PanelActionButton {
                        id: offerNo
                        objectName: "offerNo"
                        x: offerYes.x - 12 - width
                        anchors.verticalCenter: parent.verticalCenter
                        implicitHeight: 28
                        title: "No"
                        onClicked: view.panel.declineOffer()
                    }
                    PanelActionButton {
                        id: offerYes
                        objectName: "offerYes"
                        x: parent.width - 8 - width
                        anchors.verticalCenter: parent.verticalCenter
                        implicitHeight: 28
                        title: "Yes"
                        prominent: true
                        onClicked: view.panel.acceptOffer()
                    }
                }

                Row {
                    objectName: "savedNote"
                    visible: view.ready
                    spacing: 6
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "checkmark.circle.fill"
                        size: 14
                        color: view.green
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Saved in Transcribe"
                        font: Typography.sized(12, Font.Normal)
                        color: Tokens.floatingInk(0.76)
                    }
                    PlainButton {
                        objectName: "openButton"
                        anchors.verticalCenter: parent.verticalCenter
                        title: "Open"
                        titleFont: Typography.sized(12, Font.Normal)
                        tip: "See it on the Transcribe page"
                        onClicked: view.panel.openSaved()
                    }
                }
            }
        }

        // The footer.
        Column {
            id: footer
            objectName: "panelFooter"
            x: 20
            y: parent.height - height
            width: parent.width - 40
            topPadding: 4
            bottomPadding: 16
            spacing: 8
            onImplicitHeightChanged: view.reportHeights()

            Row {
                id: actionBar
                objectName: "actionBar"
                visible: view.panel !== null && !view.panel.composerShown
                width: parent.width
                spacing: 8
                PanelActionButton {
                    objectName: "copyButton"
                    width: (actionBar.width - 8) / 2
                    enabled: view.ready
                    title: "Copy"
                    symbol: "doc.on.doc"
                    onClicked: view.panel.copyAll()
                }
                PanelActionButton {
                    objectName: "replyButton"
                    width: (actionBar.width - 8) / 2
                    enabled: view.ready
                    title: "Reply"
                    symbol: "mic.fill"
                    prominent: true
                    tip: "Say what you want to answer — Lumavert writes the reply"
                    onClicked: view.panel.toggleReplyVoice()
                }
            }
            Loader {
                id: composerLoader
                active: view.panel !== null && view.panel.composerShown
                visible: active
                width: parent.width
                sourceComponent: ReplyComposer {
                    width: composerLoader.width
                    panel: view.panel
                }
            }
        }
    }
    Component.onCompleted: reportHeights()
}
