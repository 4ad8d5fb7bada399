import QtQuick
import QtQuick.Controls.Basic as C
import QtQuick.Layouts
import QtQuick.Templates as T
import Lumavert.Ui

// One voice-agent request of the history: the words said, where and what came of it; expanded,
// the texts it worked from and produced, each in its own box. `row` is its AgentHistoryRow; the
// page flips `row.expanded` and answers `row.deleteRequested`.
Item {
    id: root

    required property var row
    // What the views read: the history may let the row go while this delegate still shows.
    readonly property var shown: row ?? ({
        hasResult: false, headline: "", failed: false, expanded: false, time: "", preview: "",
        failureLine: "", meta: "", sections: [], copied: false, keptNote: false
    })
    property bool hovering: hover.hovered
    signal toggled()

    objectName: "agentHistoryRow"
    implicitWidth: 420
    implicitHeight: column.implicitHeight + 24

    function rtl(text) {
        const first = text.search(/\p{L}/u)
        if (first < 0)
            return false
        const code = text.codePointAt(first)
        return (code >= 0x0590 && code <= 0x08FF) || (code >= 0xFB1D && code <= 0xFEFF)
    }

    HoverHandler { id: hover }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: menu.popup()
    }

    ShellMenu {
        id: menu
        objectName: "agentRowMenu"
        ShellMenuItem {
            text: "Copy Result"
            visible: root.shown.hasResult
            height: visible ? implicitHeight : 0
            onTriggered: root.row.copyResult()
        }
        ShellMenuItem {
            text: "Copy What You Said"
            onTriggered: root.row.copyWhatYouSaid()
        }
        C.MenuSeparator {}
        ShellMenuItem {
            text: "Delete"
            onTriggered: root.row.deleteRequested()
        }
    }

    ColumnLayout {
        id: column
        x: 16
        y: 12
        width: root.width - 32
        spacing: 8

        T.Button {
            id: toggle
            objectName: "agentRowToggle"
            Layout.fillWidth: true
            padding: 0
            implicitWidth: implicitContentWidth
            implicitHeight: implicitContentHeight
            Accessible.name: root.shown.headline
            // A screen reader presses through this; the template's own action does not click.
            Accessible.onPressAction: if (enabled) clicked()
            onClicked: root.toggled()
            background: Item {}
            contentItem: RowLayout {
                spacing: 12

                Item {
                    Layout.preferredWidth: 28
                    Layout.preferredHeight: 28
                    Layout.alignment: Qt.AlignTop
                    Rectangle {
                        anchors.fill: parent
                        radius: 7
                        color: Tokens.selection
                        visible: root.shown.failed
                    }
                    Icon {
                        anchors.centerIn: parent
                        name: root.shown.failed ? "exclamationmark.triangle.fill" : "sparkles"
                        size: root.shown.failed ? 14 : 18
                        color: root.shown.failed ? Tokens.warning : Tokens.ink3
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 3

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        Icon {
                            name: "sparkles"
                            size: 12
                            color: Tokens.primary
                            Layout.alignment: Qt.AlignTop
                        }
                        Text {
                            objectName: "agentRowHeadline"
                            Layout.fillWidth: true
                            text: root.shown.headline
                            textFormat: Text.PlainText
                            font: Typography.sized(13, Font.DemiBold)
                            color: Tokens.primary
                            maximumLineCount: root.shown.expanded ? 1000 : 1
                            elide: Text.ElideRight
                            wrapMode: Text.Wrap
                            horizontalAlignment: root.rtl(text) ? Text.AlignRight : Text.AlignLeft
                        }
                        Icon {
                            objectName: "agentRowChevron"
                            visible: root.hovering || root.shown.expanded
                            name: "chevron.right"
                            size: 9
                            color: Tokens.ink3
                            rotation: root.shown.expanded ? 90 : 0
                        }
                        Text {
                            objectName: "agentRowTime"
                            visible: !(root.hovering || root.shown.expanded)
                            text: root.shown.time
                            textFormat: Text.PlainText
                            font: Typography.sized(12, Font.Normal)
                            color: Tokens.ink3
                        }
                    }

                    Text {
                        objectName: "agentRowPreview"
                        Layout.fillWidth: true
                        visible: text !== ""
                        text: root.shown.preview
                        textFormat: Text.PlainText
                        font: Typography.sized(14, Font.Normal)
                        color: Tokens.ink
                        lineHeight: 1.1
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        wrapMode: Text.Wrap
                        horizontalAlignment: root.rtl(text) ? Text.AlignRight : Text.AlignLeft
                    }
                    Text {
                        objectName: "agentRowFailure"
                        Layout.fillWidth: true
                        visible: text !== ""
                        text: root.shown.failureLine
                        textFormat: Text.PlainText
                        font: Typography.sized(14, Font.Normal)
                        color: Tokens.warning
                        wrapMode: Text.Wrap
                    }
                    Text {
                        objectName: "agentRowMeta"
                        Layout.fillWidth: true
                        visible: text !== ""
                        text: root.shown.meta
                        textFormat: Text.PlainText
                        font: Typography.sized(12, Font.Normal)
                        color: Tokens.ink3
                        elide: Text.ElideRight
                    }
                }
            }
        }

        Column {
            objectName: "agentRowDetails"
            visible: root.shown.expanded
            Layout.fillWidth: true
            Layout.leftMargin: 40
            spacing: 12

            Repeater {
                model: root.shown.sections
                delegate: Column {
                    id: section
                    required property var modelData
                    width: parent.width
                    spacing: 4
                    Item {
                        width: parent.width
                        height: Math.max(label.implicitHeight, copyButton.implicitHeight)
                        Text {
                            id: label
                            anchors.left: parent.left
                            anchors.right: copyButton.left
                            anchors.verticalCenter: parent.verticalCenter
                            text: section.modelData.label
                            textFormat: Text.PlainText
                            font: Typography.sized(12, Font.DemiBold)
                            color: Tokens.ink3
                            elide: Text.ElideRight
                        }
                        T.Button {
                            id: copyButton
                            objectName: section.modelData.copyable ? "agentRowCopy" : ""
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            visible: section.modelData.copyable
                            padding: 0
                            implicitWidth: copyLabel.implicitWidth
                            implicitHeight: copyLabel.implicitHeight
                            text: root.shown.copied ? "Copied" : "Copy"
                            Accessible.name: text
                            Accessible.onPressAction: if (enabled) clicked()
                            onClicked: root.row.copy(section.modelData.text)
                            background: Item {}
                            contentItem: Text {
                                id: copyLabel
                                text: copyButton.text
                                textFormat: Text.PlainText
                                font: Typography.sized(12, Font.DemiBold)
                                color: Tokens.primary
                            }
                        }
                    }
                    Rectangle {
                        width: parent.width
                        height: box.contentHeight + 16
                        radius: 8
                        color: Qt.rgba(Tokens.hairline.r, Tokens.hairline.g, Tokens.hairline.b, 0.45 * Tokens.hairline.a)
                        TextEdit {
                            id: box
                            x: 8
                            y: 8
                            width: parent.width - 16
                            text: section.modelData.text
                            textFormat: TextEdit.PlainText
                            readOnly: true
                            selectByMouse: true
                            wrapMode: TextEdit.Wrap
                            font: Typography.sized(14, Font.Normal)
                            color: Tokens.ink
                            horizontalAlignment: root.rtl(text) ? Text.AlignRight : Text.AlignLeft
                        }
                    }
                }
            }

            Text {
                objectName: "agentRowKeptNote"
                visible: root.shown.keptNote
                width: parent.width
                text: "Details are kept for requests made from this version on."
                textFormat: Text.PlainText
                font: Typography.sized(12, Font.Normal)
                color: Tokens.ink3
                wrapMode: Text.Wrap
            }
        }
    }
}
