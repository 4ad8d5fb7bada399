import QtQuick
import Lumavert.Ui
import "parts" as G

G.Page {
    title: "Glass surfaces"

    Repeater {
        model: ["soft", "color", "quiet"]

        G.Row {
            label: "pill, pillPlain, tinted, regular, off — pill style " + modelData
            required property string modelData

            GlassSurface {
                width: 160; height: 44; glassStyle: "pill"; pillStyle: modelData
                Text { anchors.centerIn: parent; text: "pill"; textFormat: Text.PlainText; font: Typography.panelText; color: Tokens.ink }
            }
            GlassSurface {
                width: 160; height: 44; glassStyle: "pillPlain"; pillStyle: modelData
                Text { anchors.centerIn: parent; text: "pillPlain"; textFormat: Text.PlainText; font: Typography.panelText; color: Tokens.ink }
            }
            GlassSurface {
                width: 160; height: 44; glassStyle: "tinted"; tint: Tokens.primary; pillStyle: modelData
                Text { anchors.centerIn: parent; text: "tinted"; textFormat: Text.PlainText; font: Typography.panelText; color: "white" }
            }
            GlassSurface {
                width: 120; height: 44; glassStyle: "regular"; radius: 12; pillStyle: modelData
                Text { anchors.centerIn: parent; text: "regular"; textFormat: Text.PlainText; font: Typography.panelText; color: Tokens.ink }
            }
            GlassSurface {
                width: 80; height: 44; glassStyle: "off"; pillStyle: modelData
                Text { anchors.centerIn: parent; text: "off"; textFormat: Text.PlainText; font: Typography.panelText; color: Tokens.ink }
            }
        }
    }
    G.Row {
        label: "floating: at rest, active, living, living and active; a pill with the edge"
        Repeater {
            model: [[false, false], [true, false], [false, true], [true, true]]
            GlassSurface {
                id: floating
                required property var modelData
                width: 150; height: 90; glassStyle: "floating"; radius: 22
                active: modelData[0]; living: modelData[1]
                Text {
                    anchors.centerIn: parent; textFormat: Text.PlainText; font: Typography.panelText; color: Tokens.ink
                    text: (floating.active ? "active" : "rest") + (floating.living ? ", living" : "")
                }
            }
        }
        GlassSurface {
            width: 160; height: 44; glassStyle: "pill"; edge: true
            Text { anchors.centerIn: parent; text: "pill + edge"; textFormat: Text.PlainText; font: Typography.panelText; color: Tokens.ink }
        }
    }
    G.Row {
        label: "Card background"
        CardBackground {
            padding: 20
            Text { text: "A card"; textFormat: Text.PlainText; font: Typography.body; color: Tokens.ink }
        }
    }
}
