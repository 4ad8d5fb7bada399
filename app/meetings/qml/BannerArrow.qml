import QtQuick
import Lumavert.Ui

// The translate banner's arrow: a triangle pointing up, filled like the banner; only its two
// slanted edges are stroked, so that its base merges into the banner.
Canvas {
    id: arrow

    property color fill: Tokens.surface
    property color edge: Tokens.hairline

    width: 16
    height: 8
    onFillChanged: requestPaint()
    onEdgeChanged: requestPaint()
    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        ctx.beginPath()
        ctx.moveTo(0, height)
        ctx.lineTo(width / 2, 0)
        ctx.lineTo(width, height)
        ctx.fillStyle = arrow.fill
        ctx.fill()
        ctx.strokeStyle = arrow.edge
        ctx.lineWidth = 1
        ctx.stroke()
    }
}
