// A minimal WebGL page that draws a frame of the game the cheapest way a hand-written page would:
// from a description of the scene (which image, which part of it and where; which text in which
// font, size, box, alignment and colours; flat colours; clips) it loads the same images by their
// names, lays out and rasterises the texts itself from the same TrueType font, packs every picture
// into one atlas texture, clips the quads to their clip rectangles itself and works out every vertex
// once into one buffer: a frame is one clear and one draw. What the engine costs beyond this is the
// price of its node tree, of gathering its vertices again each frame and of whatever draws it adds.
'use strict';

window.plain = (function () {
  const canvas = document.getElementById('plain');
  const gl = canvas.getContext('webgl', { alpha: false, antialias: false, preserveDrawingBuffer: false });
  // Nearest sampling by hand: the floor of the picture's own texel coordinate, looked up where the
  // picture sits in the atlas, so that a pixel centre on the line between two texels takes the one
  // it would take wherever the picture was packed.
  const VERTEX = `attribute vec2 position; attribute vec2 texel; attribute vec2 origin; attribute vec4 color;
    uniform vec2 toClip; varying vec2 vTexel; varying vec2 vOrigin; varying vec4 tint;
    void main() { gl_Position = vec4(position.x * toClip.x - 1.0, 1.0 - position.y * toClip.y, 0.0, 1.0);
      vTexel = texel; vOrigin = origin; tint = color; }`;
  const FRAGMENT = `#ifdef GL_FRAGMENT_PRECISION_HIGH
    precision highp float;
    #else
    precision mediump float;
    #endif
    uniform sampler2D image; uniform vec2 atlasSize; varying vec2 vTexel; varying vec2 vOrigin; varying vec4 tint;
    void main() { gl_FragColor = texture2D(image, (vOrigin + floor(vTexel) + 0.5) / atlasSize) * tint; }`;
  const STRIDE = 24;  // x, y, u, v as floats, the picture's origin as two shorts, then r, g, b, a as bytes
  // Single-precision arithmetic, so that vertices made or cut here are the very floats a program
  // working in floats (the engine) makes from the same description.
  const f32 = Math.fround;
  const ATLAS_WIDTH = 2048;

  let state = null;  // { clear, count, atlas, buffer }

  // --- the font: a TrueType file read directly (the game's font is made of straight lines) ------
  class TrueType {
    constructor(bytes) {
      const v = new DataView(bytes);
      this.v = v;
      const tables = {};
      for (let i = 0, n = v.getUint16(4); i < n; ++i) {
        const o = 12 + 16 * i;
        const tag = String.fromCharCode(v.getUint8(o), v.getUint8(o + 1), v.getUint8(o + 2), v.getUint8(o + 3));
        tables[tag] = v.getUint32(o + 8);
      }
      this.t = tables;
      this.unitsPerEm = v.getUint16(tables.head + 18);
      this.longOffsets = v.getInt16(tables.head + 50) !== 0;
      this.ascender = v.getInt16(tables.hhea + 4);
      this.descender = v.getInt16(tables.hhea + 6);
      this.lineGap = v.getInt16(tables.hhea + 8);
      this.longMetrics = v.getUint16(tables.hhea + 34);
      // The Unicode map: a format 4 subtable (Windows Unicode BMP, or Unicode).
      const cmap = tables.cmap;
      for (let i = 0, n = v.getUint16(cmap + 2); i < n; ++i) {
        const platform = v.getUint16(cmap + 4 + 8 * i), encoding = v.getUint16(cmap + 6 + 8 * i);
        const at = cmap + v.getUint32(cmap + 8 + 8 * i);
        if (v.getUint16(at) === 4 && ((platform === 3 && encoding === 1) || platform === 0)) { this.map = at; break; }
      }
      this.glyphCache = new Map();
    }
    glyphIndex(cp) {
      const v = this.v, at = this.map;
      if (at === undefined || cp > 0xffff) return 0;
      const segments = v.getUint16(at + 6) / 2;
      const ends = at + 14, starts = ends + 2 * segments + 2, deltas = starts + 2 * segments, ranges = deltas + 2 * segments;
      for (let i = 0; i < segments; ++i) {
        if (cp > v.getUint16(ends + 2 * i)) continue;
        const start = v.getUint16(starts + 2 * i);
        if (cp < start) return 0;
        const delta = v.getUint16(deltas + 2 * i), range = v.getUint16(ranges + 2 * i);
        if (range === 0) return (cp + delta) & 0xffff;
        const g = v.getUint16(ranges + 2 * i + range + 2 * (cp - start));
        return g ? (g + delta) & 0xffff : 0;
      }
      return 0;
    }
    advance(glyph) { return this.v.getUint16(this.t.hmtx + 4 * Math.min(glyph, this.longMetrics - 1)); }
    offset(glyph) {
      const v = this.v, loca = this.t.loca;
      return this.longOffsets ? v.getUint32(loca + 4 * glyph) : 2 * v.getUint16(loca + 2 * glyph);
    }
    // The glyph's box and contours (points in font units), or null for an empty glyph.
    glyph(index) {
      if (this.glyphCache.has(index)) return this.glyphCache.get(index);
      const v = this.v, start = this.offset(index);
      let glyph = null;
      if (this.offset(index + 1) > start) {
        let p = this.t.glyf + start;
        const contours = v.getInt16(p);
        const box = [v.getInt16(p + 2), v.getInt16(p + 4), v.getInt16(p + 6), v.getInt16(p + 8)];
        p += 10;
        const ends = [];
        for (let i = 0; i < contours; ++i, p += 2) ends.push(v.getUint16(p));
        p += 2 + v.getUint16(p);  // the hinting instructions are not used
        const count = contours ? ends[contours - 1] + 1 : 0;
        const flags = [];
        while (flags.length < count) {
          const f = v.getUint8(p++);
          let repeat = f & 8 ? v.getUint8(p++) : 0;
          flags.push(f);
          while (repeat-- > 0) flags.push(f);
        }
        const coordinates = (short, same) => {
          const out = [];
          let c = 0;
          for (const f of flags) {
            if (f & short) { const d = v.getUint8(p++); c += f & same ? d : -d; }
            else if (!(f & same)) { c += v.getInt16(p); p += 2; }
            out.push(c);
          }
          return out;
        };
        const xs = coordinates(2, 16), ys = coordinates(4, 32);
        const outline = [];
        let first = 0;
        for (const end of ends) {
          const contour = [];
          for (let i = first; i <= end; ++i) contour.push([xs[i], ys[i]]);
          outline.push(contour);
          first = end + 1;
        }
        glyph = { box, outline };
      }
      this.glyphCache.set(index, glyph);
      return glyph;
    }
    // Whole pixels: advances rounded, line metrics rounded up.
    lineWidth(text, px) {
      let w = 0;
      for (const ch of text) w += Math.round(this.advance(this.glyphIndex(ch.codePointAt(0))) * px / this.unitsPerEm);
      return w;
    }
    metrics(px) {
      const up = (units) => Math.ceil(units * px / this.unitsPerEm - 1e-9);
      return { ascent: up(this.ascender), lineSkip: up(this.ascender - this.descender + this.lineGap) };
    }
    // One line's ink into an 8-bit image: a pixel is ink when its area is half covered or more.
    drawLine(text, px, pixels, width, height, left, top) {
      const scale = px / this.unitsPerEm;
      const baseline = top + this.metrics(px).ascent;
      let pen = left;
      for (const ch of text) {
        const index = this.glyphIndex(ch.codePointAt(0));
        const glyph = this.glyph(index);
        if (glyph) {
          const x0 = Math.floor(glyph.box[0] * scale), y0 = Math.floor(-glyph.box[3] * scale);
          const w = Math.ceil(glyph.box[2] * scale) - x0, h = Math.ceil(-glyph.box[1] * scale) - y0;
          if (w > 0 && h > 0) {
            const cover = coverage(glyph.outline, scale, x0, y0, w, h);
            for (let y = 0; y < h; ++y) {
              const row = baseline + y0 + y;
              if (row < 0 || row >= height) continue;
              for (let x = 0; x < w; ++x) {
                const column = pen + x0 + x;
                if (column < 0 || column >= width) continue;
                if (Math.min(255, Math.trunc(Math.abs(cover[y * (w + 2) + x]) * 255 + 0.5)) >= 128) pixels[row * width + column] = 255;
              }
            }
          }
        }
        pen += Math.round(this.advance(index) * px / this.unitsPerEm);
      }
    }
  }

  // The exact area of a glyph's outline over each pixel of a w x h image whose top-left is (x0, y0)
  // in pixels (y down): every edge adds the signed area to its right along each row it crosses,
  // then each row is summed from the left.
  function coverage(outline, scale, x0, y0, w, h) {
    const stride = w + 2;
    const a = new Float64Array(stride * h);
    const edge = (ax, ay, bx, by) => {
      if (ay === by) return;
      const dir = ay < by ? 1 : -1;
      if (dir < 0) { [ax, bx] = [bx, ax]; [ay, by] = [by, ay]; }
      const dxdy = (bx - ax) / (by - ay);
      for (let y = Math.max(0, Math.floor(ay)); y < Math.min(h, Math.ceil(by)); ++y) {
        const top = Math.max(y, ay), bottom = Math.min(y + 1, by);
        const dy = bottom - top;
        if (dy <= 0) continue;
        const xa = ax + dxdy * (top - ay), xb = ax + dxdy * (bottom - ay);
        const d = dy * dir;
        const lo = Math.min(xa, xb), hi = Math.max(xa, xb);
        const line = y * stride;
        const put = (x, value) => { a[line + Math.max(0, Math.min(stride - 1, x))] += value; };
        const floorLo = Math.floor(lo);
        if (Math.ceil(hi) <= floorLo + 1) {
          // Within one pixel column: the part left of the edge's middle stays outside.
          const middle = 0.5 * (xa + xb) - floorLo;
          put(floorLo, d * (1 - middle));
          put(floorLo + 1, d * middle);
        } else {
          // Across several columns: the area under the slanted part, column by column.
          const s = 1 / (hi - lo);
          const ceilHi = Math.ceil(hi);
          const fLo = lo - floorLo, fHi = hi - ceilHi + 1;
          const first = 0.5 * s * (1 - fLo) * (1 - fLo), last = 0.5 * s * fHi * fHi;
          put(floorLo, d * first);
          if (ceilHi === floorLo + 2) {
            put(floorLo + 1, d * (1 - first - last));
          } else {
            const second = s * (1.5 - fLo);
            put(floorLo + 1, d * (second - first));
            for (let x = floorLo + 2; x < ceilHi - 1; ++x) put(x, d * s);
            const before = second + (ceilHi - floorLo - 3) * s;
            put(ceilHi - 1, d * (1 - before - last));
          }
          put(ceilHi, d * last);
        }
      }
    };
    for (const contour of outline) {
      for (let i = 0; i < contour.length; ++i) {
        const p = contour[i], q = contour[(i + 1) % contour.length];
        edge(p[0] * scale - x0, -p[1] * scale - y0, q[0] * scale - x0, -q[1] * scale - y0);
      }
    }
    for (let y = 0; y < h; ++y) {
      let sum = 0;
      for (let x = 0; x < stride; ++x) { sum += a[y * stride + x]; a[y * stride + x] = sum; }
    }
    return a;
  }

  // --- texts laid out: lines broken at '\n', and in a box greedily at spaces -------------------
  function wrapLines(text, boxWidth, widthOf) {
    const lines = [];
    const paragraphs = text === '' ? [] : text.split('\n');
    if (text.endsWith('\n')) paragraphs.pop();
    for (const paragraph of paragraphs) {
      if (boxWidth <= 0) { lines.push(paragraph); continue; }
      let line = '';
      for (const word of paragraph.split(/[ \t\v\f\r]+/).filter((w) => w)) {
        const candidate = line ? line + ' ' + word : word;
        if (!line || widthOf(candidate) <= boxWidth) line = candidate;
        else { lines.push(line); line = word; }
      }
      lines.push(line);
    }
    if (!lines.length) lines.push('');
    return lines;
  }

  const roundHalfAway = (x) => Math.sign(x) * Math.round(Math.abs(x));

  // A text's RGBA raster: white glyphs for the tint to colour, or the glyphs in their ink over a rim
  // of `rim` pixels in the eight directions.
  function rasteriseText(font, op) {
    const px = Math.max(1, roundHalfAway(op.size));
    const boxed = op.box[0] > 0 && op.box[1] > 0;
    const widthOf = (s) => font.lineWidth(s, px);
    const lines = wrapLines(op.text, boxed ? op.box[0] : 0, widthOf);
    const widths = lines.map((l) => (l ? widthOf(l) : 0));
    const { lineSkip } = font.metrics(px);
    const textHeight = lineSkip * lines.length;
    const width = boxed ? roundHalfAway(op.box[0]) : Math.max(0, ...widths);
    const height = boxed ? roundHalfAway(op.box[1]) : textHeight;
    const ink = new Uint8Array(width * height);
    const top = op.align[1] === 1 ? Math.trunc((height - textHeight) / 2) : op.align[1] === 2 ? height - textHeight : 0;
    lines.forEach((line, i) => {
      if (!line) return;
      const left = op.align[0] === 1 ? Math.trunc((width - widths[i]) / 2) : op.align[0] === 2 ? width - widths[i] : 0;
      font.drawLine(line, px, ink, width, height, left, top + i * lineSkip);
    });
    if (!(op.outline > 0)) {
      const rgba = new Uint8Array(width * height * 4).fill(255);
      for (let i = 0; i < ink.length; ++i) rgba[4 * i + 3] = ink[i];
      return { width, height, rgba };
    }
    const rim = Math.max(1, roundHalfAway(op.outline));
    const W = width + 2 * rim, H = height + 2 * rim;
    const rgba = new Uint8Array(W * H * 4);
    const at = (x, y) => (x >= 0 && y >= 0 && x < width && y < height ? ink[y * width + x] : 0);
    const [ir, ig, ib, ia] = op.ink, [or, og, ob, oa] = op.outlineColor;
    for (let y = 0; y < H; ++y) {
      for (let x = 0; x < W; ++x) {
        const cx = x - rim, cy = y - rim;
        let around = 0;
        for (let dy = -1; dy <= 1; ++dy)
          for (let dx = -1; dx <= 1; ++dx) if (dx || dy) around = Math.max(around, at(cx + dx * rim, cy + dy * rim));
        const inkA = Math.floor(at(cx, cy) * ia / 255);
        const rimA = Math.floor(around * oa / 255);
        const a = inkA + Math.floor(rimA * (255 - inkA) / 255);
        if (!a) continue;
        const rimW = Math.floor(rimA * (255 - inkA) / 255);
        const o = 4 * (y * W + x);
        rgba[o] = Math.floor((ir * inkA + or * rimW) / a);
        rgba[o + 1] = Math.floor((ig * inkA + og * rimW) / a);
        rgba[o + 2] = Math.floor((ib * inkA + ob * rimW) / a);
        rgba[o + 3] = a;
      }
    }
    return { width: W, height: H, rgba };
  }

  // --- the atlas: every picture on one texture, each with a border of its own edge pixels -------
  function packShelves(pictures) {
    const order = [...pictures].sort((a, b) => b.height - a.height);
    let x = 0, y = 0, shelf = 0;
    for (const p of order) {
      if (x + p.width + 2 > ATLAS_WIDTH) { y += shelf; x = 0; shelf = 0; }
      p.x = x + 1;  // its top-left texel
      p.y = y + 1;
      x += p.width + 2;
      shelf = Math.max(shelf, p.height + 2);
    }
    return y + shelf;
  }

  function bordered(p) {
    const W = p.width + 2, H = p.height + 2, out = new Uint8Array(W * H * 4);
    for (let y = 0; y < H; ++y)
      for (let x = 0; x < W; ++x) {
        const sx = Math.min(p.width - 1, Math.max(0, x - 1)), sy = Math.min(p.height - 1, Math.max(0, y - 1));
        out.set(p.rgba.subarray(4 * (sy * p.width + sx), 4 * (sy * p.width + sx) + 4), 4 * (y * W + x));
      }
    return out;
  }

  function uploadAtlas(pictures, height) {
    const t = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, t);
    gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);
    gl.pixelStorei(gl.UNPACK_COLORSPACE_CONVERSION_WEBGL, gl.NONE);
    gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, ATLAS_WIDTH, height, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
    for (const p of pictures) {
      if (p.rgba) {
        gl.texSubImage2D(gl.TEXTURE_2D, 0, p.x - 1, p.y - 1, p.width + 2, p.height + 2, gl.RGBA, gl.UNSIGNED_BYTE, bordered(p));
      } else {
        // An image element: its border from eight copies moved by one pixel, then the image itself.
        for (const [dx, dy] of [[-1, -1], [1, -1], [-1, 1], [1, 1], [0, -1], [0, 1], [-1, 0], [1, 0], [0, 0]])
          gl.texSubImage2D(gl.TEXTURE_2D, 0, p.x + dx, p.y + dy, gl.RGBA, gl.UNSIGNED_BYTE, p.image);
      }
    }
    for (const k of ['TEXTURE_MIN_FILTER', 'TEXTURE_MAG_FILTER']) gl.texParameteri(gl.TEXTURE_2D, gl[k], gl.NEAREST);
    for (const k of ['TEXTURE_WRAP_S', 'TEXTURE_WRAP_T']) gl.texParameteri(gl.TEXTURE_2D, gl[k], gl.CLAMP_TO_EDGE);
    return t;
  }

  function loadImage(src) {
    return new Promise((resolve, reject) => {
      const image = new Image();
      image.onload = () => resolve(image);
      image.onerror = () => reject(new Error('cannot load ' + src));
      image.src = src;
    });
  }

  // --- the frame's geometry: triangles in canvas pixels (y down), clipped to their clip ---------
  // A vertex: [x, y, u, v, originX, originY, r, g, b, a], u and v in texels across the picture.
  function crossing(p, q, axis, at) {
    const t = f32(f32(at - p[axis]) / f32(q[axis] - p[axis]));
    const mix = (a, b) => f32(a + f32(f32(b - a) * t));
    const out = [mix(p[0], q[0]), mix(p[1], q[1]), mix(p[2], q[2]), mix(p[3], q[3]), p[4], p[5]];
    for (let k = 6; k < 10; ++k) out.push(Math.round(mix(p[k], q[k])));
    out[axis] = at;
    return out;
  }

  function clipPolygon(polygon, clip) {
    const [cx0, cy0, cx1, cy1] = clip;
    const planes = [[0, cx0, 1], [0, cx1, -1], [1, cy0, 1], [1, cy1, -1]];
    for (const [axis, at, side] of planes) {
      const out = [];
      for (let i = 0; i < polygon.length; ++i) {
        const p = polygon[i], q = polygon[(i + 1) % polygon.length];
        const pin = (p[axis] - at) * side >= 0, qin = (q[axis] - at) * side >= 0;
        if (pin) out.push(p);
        if (pin !== qin) out.push(crossing(p, q, axis, at));
      }
      polygon = out;
      if (!polygon.length) break;
    }
    return polygon;
  }

  function makeProgram() {
    const program = gl.createProgram();
    for (const [type, source] of [[gl.VERTEX_SHADER, VERTEX], [gl.FRAGMENT_SHADER, FRAGMENT]]) {
      const s = gl.createShader(type);
      gl.shaderSource(s, source);
      gl.compileShader(s);
      if (!gl.getShaderParameter(s, gl.COMPILE_STATUS)) throw new Error(gl.getShaderInfoLog(s));
      gl.attachShader(program, s);
    }
    gl.bindAttribLocation(program, 0, 'position');
    gl.bindAttribLocation(program, 1, 'texel');
    gl.bindAttribLocation(program, 2, 'origin');
    gl.bindAttribLocation(program, 3, 'color');
    gl.linkProgram(program);
    return program;
  }

  let program = null;

  // Prepares a frame from its description; what a frame draws is then only draw(). originShift
  // moves where every picture is looked up by that many texels (to see a comparison catch it).
  async function setup(frame, assetBase, originShift = 0) {
    const [W, H] = frame.screen;
    canvas.width = W;
    canvas.height = H;
    if (!program) program = makeProgram();
    if (state) {  // the frame before
      gl.deleteTexture(state.atlas);
      gl.deleteBuffer(state.buffer);
    }
    gl.useProgram(program);
    gl.uniform2f(gl.getUniformLocation(program, 'toClip'), 2 / W, 2 / H);
    gl.uniform1i(gl.getUniformLocation(program, 'image'), 0);

    // The pictures: each image once, each distinct text once, and a white patch for flat colours.
    const fonts = new Map();
    const images = new Map();
    const texts = new Map();
    const white = { width: 4, height: 4, rgba: new Uint8Array(64).fill(255) };
    for (const op of frame.ops) {
      if ((op.op === 'image' || op.op === 'triangles') && op.image && !images.has(op.image)) {
        const image = await loadImage(assetBase + op.image);
        images.set(op.image, { width: image.width, height: image.height, image });
      } else if (op.op === 'text') {
        if (!fonts.has(op.font)) fonts.set(op.font, new TrueType(await (await fetch(assetBase + 'fonts/' + op.font)).arrayBuffer()));
        const key = JSON.stringify([op.text, op.font, op.size, op.box, op.align, op.outline, op.ink, op.outlineColor]);
        if (!texts.has(key)) texts.set(key, rasteriseText(fonts.get(op.font), op));
        op.picture = texts.get(key);
      }
    }
    const pictures = [white, ...images.values(), ...texts.values()];
    const atlasHeight = packShelves(pictures);
    const atlas = uploadAtlas(pictures, atlasHeight);

    // Every draw's triangles, clipped, in drawing order.
    const vertices = [];
    const screenClip = [0, 0, W, H];
    const clips = [screenClip];
    const toCanvas = (x, y) => [f32(x), f32(H - y)];
    const origin = (p) => [p.x + originShift, p.y];
    const triangle = (a, b, c) => {
      const clip = clips[clips.length - 1];
      if (clip[2] <= clip[0] || clip[3] <= clip[1]) return;
      // The screen's own edges are the canvas's: only a clip inside it needs cutting.
      const polygon = clips.length > 1 ? clipPolygon([a, b, c], clip) : [a, b, c];
      for (let i = 1; i + 1 < polygon.length; ++i) vertices.push(polygon[0], polygon[i], polygon[i + 1]);
    };
    // corners: bottom-left, bottom-right, top-left, top-right; uv: left, top, right, bottom in texels
    // across picture p
    const quad = (corners, p, uv, colour) => {
      const [u0, v0, u1, v1] = uv;
      const at = (i, u, v) => [...toCanvas(corners[2 * i], corners[2 * i + 1]), u, v, ...origin(p), ...colour];
      const bl = at(0, u0, v1), br = at(1, u1, v1), tl = at(2, u0, v0), tr = at(3, u1, v0);
      triangle(bl, br, tl);
      triangle(br, tr, tl);
    };
    let clear = [0, 0, 0, 1];
    // An opaque upright colour over the whole screen, with no clip but the screen's.
    const coversScreen = (c, colour) => colour[3] === 255 && clips.length === 1 && c[1] === c[3] && c[5] === c[7] &&
      c[0] === c[4] && c[2] === c[6] && Math.min(c[0], c[2]) <= 0 && Math.min(c[1], c[5]) <= 0 &&
      Math.max(c[0], c[2]) >= W && Math.max(c[1], c[5]) >= H;
    for (const op of frame.ops) {
      if (op.op === 'clear') {
        clear = op.color.map((c) => c / 255);
      } else if (op.op === 'image') {
        const p = images.get(op.image);
        const [sx, sy, sw, sh] = op.src;
        quad(op.corners, p, [sx, sy, f32(sx + sw), f32(sy + sh)], op.tint);
      } else if (op.op === 'text') {
        const p = op.picture;
        quad(op.corners, p, [0, 0, p.width, p.height], op.tint);
      } else if (op.op === 'fill' || op.op === 'fillQuad') {
        const [x, y, w, h] = op.rect || [];
        const corners = op.rect ? [x, y, x + w, y, x, y + h, x + w, y + h] : op.corners;
        if (coversScreen(corners, op.color)) {
          // Hides all before it: the frame starts with a clear in its colour instead.
          vertices.length = 0;
          clear = op.color.map((c) => c / 255);
        } else {
          quad(corners, white, [2, 2, 2, 2], op.color);
        }
      } else if (op.op === 'triangles') {
        const p = op.image ? images.get(op.image) : null;
        const v = op.vertices;
        const vertex = (i) => [...toCanvas(v[i], v[i + 1]), p ? f32(v[i + 2] * p.width) : 2, p ? f32(v[i + 3] * p.height) : 2,
          ...origin(p || white), v[i + 4], v[i + 5], v[i + 6], v[i + 7]];
        for (let i = 0; i + 23 < v.length; i += 24) triangle(vertex(i), vertex(i + 8), vertex(i + 16));
      } else if (op.op === 'pushClip') {
        // To whole canvas pixels, inside the clip below.
        const [x, y, w, h] = op.rect;
        const [left, top] = toCanvas(x, f32(y + h));
        const below = clips[clips.length - 1];
        clips.push([Math.max(below[0], roundHalfAway(left)), Math.max(below[1], roundHalfAway(top)),
          Math.min(below[2], roundHalfAway(f32(left + w))), Math.min(below[3], roundHalfAway(f32(top + h)))]);
      } else if (op.op === 'popClip') {
        if (clips.length > 1) clips.pop();
      }
    }

    const data = new ArrayBuffer(vertices.length * STRIDE);
    const f = new Float32Array(data);
    const s = new Uint16Array(data);
    const b = new Uint8Array(data);
    vertices.forEach((v, i) => {
      f.set(v.slice(0, 4), 6 * i);
      s.set(v.slice(4, 6), 12 * i + 8);
      b.set(v.slice(6, 10).map((c) => Math.round(c)), STRIDE * i + 20);
    });
    const buffer = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
    gl.bufferData(gl.ARRAY_BUFFER, data, gl.STATIC_DRAW);
    const attribute = (at, size, type, normalised, offset) => {
      gl.enableVertexAttribArray(at);
      gl.vertexAttribPointer(at, size, type, normalised, STRIDE, offset);
    };
    attribute(0, 2, gl.FLOAT, false, 0);
    attribute(1, 2, gl.FLOAT, false, 8);
    attribute(2, 2, gl.UNSIGNED_SHORT, false, 16);
    attribute(3, 4, gl.UNSIGNED_BYTE, true, 20);
    gl.uniform2f(gl.getUniformLocation(program, 'atlasSize'), ATLAS_WIDTH, atlasHeight);
    gl.enable(gl.BLEND);
    gl.blendFuncSeparate(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA, gl.ONE, gl.ONE_MINUS_SRC_ALPHA);
    gl.disable(gl.SCISSOR_TEST);
    gl.activeTexture(gl.TEXTURE0);
    gl.bindTexture(gl.TEXTURE_2D, atlas);
    gl.viewport(0, 0, W, H);
    state = { clear, count: vertices.length, atlas, buffer };
    return { vertices: vertices.length, drawCalls: 1, atlas: [ATLAS_WIDTH, atlasHeight], pictures: pictures.length };
  }

  function draw() {
    gl.clearColor(state.clear[0], state.clear[1], state.clear[2], state.clear[3]);
    gl.clear(gl.COLOR_BUFFER_BIT);
    gl.drawArrays(gl.TRIANGLES, 0, state.count);
  }

  return { setup, draw, gl };
})();
