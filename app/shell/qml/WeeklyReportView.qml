import QtQuick
import Lumavert.Ui
import Lumavert.App

// The weekly report: a toolbar to save it as PDF or HTML or share it, the page below, and the
// reason when a save failed.
Rectangle {
    id: view

    // A WeeklyReportModel.
    property QtObject model

    implicitWidth: 820
    implicitHeight: 900
    color: Tokens.canvas

    Rectangle {
        id: toolbar
        anchors.left: parent.left
        anchors.right: parent.right
        height: 48
        color: Tokens.surface

        Row {
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            QuietIconButton {
                objectName: "pdfButton"
                symbol: "doc.richtext"
                label: qsTr("Save as PDF")
                onClicked: view.model.savePdf()
            }
            QuietIconButton {
                objectName: "htmlButton"
                symbol: "chevron.left.forwardslash.chevron.right"
                label: qsTr("Save as HTML")
                onClicked: view.model.saveHtml()
            }
            QuietIconButton {
                objectName: "shareButton"
                symbol: "square.and.arrow.up"
                label: qsTr("Share")
                onClicked: view.model.share()
            }
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Tokens.hairline
        }
    }
    Rectangle {
        id: failure
        objectName: "saveError"
        visible: view.model && view.model.error !== ""
        anchors.top: toolbar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: visible ? 36 : 0
        color: Tokens.alpha(Tokens.danger, 0.12)

        Text {
            objectName: "saveErrorText"
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.right: dismiss.left
            anchors.verticalCenter: parent.verticalCenter
            text: view.model ? view.model.error : ""
            textFormat: Text.PlainText
            font: Typography.callout
            color: Tokens.ink
            elide: Text.ElideRight
        }
        QuietButton {
            id: dismiss
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            controlSize: "small"
            text: qsTr("OK")
            onClicked: view.model.dismissError()
        }
    }
    Flickable {
        id: scroller
        anchors.top: failure.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: paper.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Rectangle {
            id: paper
            width: scroller.width
            height: Math.max(page.height, scroller.height)
            // The report gives no colours of its own: it is drawn in the theme's.
            color: Tokens.canvas

            ReportDocument {
                id: page
                objectName: "reportPage"
                width: scroller.width
                height: implicitHeight
                html: view.model ? view.model.page : ""
                textColor: Tokens.ink
            }
        }
    }
}
