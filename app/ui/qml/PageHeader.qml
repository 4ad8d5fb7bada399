import QtQuick
import Lumavert.Ui

// The title block of a library page: a large title with optional keycaps, and a subtitle.
Column {
    id: header

    property string title
    // Empty means no subtitle.
    property string subtitle
    property var keys: []
    property bool singleLine: false

    width: parent ? parent.width : implicitWidth
    spacing: 4

    Row {
        id: titleRow
        spacing: 8

        Text {
            id: titleText
            objectName: "title"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, header.width - keyRow.width - (keyRow.width > 0 ? titleRow.spacing : 0))
            text: header.title
            textFormat: Text.PlainText
            font: Typography.pageTitle
            color: Tokens.ink
            elide: Text.ElideRight
            wrapMode: header.singleLine ? Text.NoWrap : Text.Wrap
            maximumLineCount: header.singleLine ? 1 : 10000
        }
        Row {
            id: keyRow
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            Repeater {
                model: header.keys

                Keycap {
                    objectName: "key_" + modelData
                    label: modelData
                }
            }
        }
    }
    Text {
        objectName: "subtitle"
        visible: header.subtitle !== ""
        width: header.width
        text: header.subtitle
        textFormat: Text.PlainText
        font: Typography.body
        color: Tokens.ink2
        wrapMode: Text.Wrap
    }
}
