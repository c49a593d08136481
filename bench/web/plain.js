// A minimal WebGL page that draws one recorded frame of the game: the same textured quads and
// triangles with the same textures (the game's images, and text textures of the same sizes), the
// vertices worked out once into one static buffer, then per frame only the draw calls, in runs
// that share a texture and a clip. What the engine costs beyond this is the price of the node tree
// and of gathering the vertices again each frame.
'use strict';

window.plain = (function () {
  const canvas = document.getElementById('canvas');
  const gl = canvas.getContext('webgl', { alpha: false, antialias: false });
  const VERTEX = `attribute vec2 position; attribute vec2 texCoord; attribute vec4 color;
    uniform vec2 screen; varying vec2 uv; varying vec4 tint;
    void main() { gl_Position = vec4(position / screen * 2.0 - 1.0, 0.0, 1.0); uv = texCoord; tint = color; }`;
  const FRAGMENT = `precision mediump float; uniform sampler2D image; varying vec2 uv; varying vec4 tint;
    void main() { gl_FragColor = texture2D(image, uv) * tint; }`;
  const STRIDE = 20;  // x, y, u, v as floats, then r, g, b, a as bytes

  let batches = [];
  let clear = [0, 0, 0, 1];

  function shader(type, source) {
    const s = gl.createShader(type);
    gl.shaderSource(s, source);
    gl.compileShader(s);
    if (!gl.getShaderParameter(s, gl.COMPILE_STATUS)) throw new Error(gl.getShaderInfoLog(s));
    return s;
  }

  function texture(source, width, height) {
    const t = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, t);
    if (source) gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, source);
    else gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, width, height, 0, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(width * height * 4).fill(255));
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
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

  // A text's texture: its size is what matters for the drawing's cost; the letters are the
  // browser's.
  function textTexture(width, height) {
    const c = document.createElement('canvas');
    c.width = Math.max(1, width);
    c.height = Math.max(1, height);
    const g = c.getContext('2d');
    g.fillStyle = '#fff';
    g.font = `${Math.max(8, height - 2)}px monospace`;
    g.textBaseline = 'top';
    g.fillText('1234567890', 0, 1);
    return texture(c);
  }

  async function setup(frame, assetBase) {
    const program = gl.createProgram();
    gl.attachShader(program, shader(gl.VERTEX_SHADER, VERTEX));
    gl.attachShader(program, shader(gl.FRAGMENT_SHADER, FRAGMENT));
    gl.linkProgram(program);
    gl.useProgram(program);
    gl.uniform2f(gl.getUniformLocation(program, 'screen'), frame.screen[0], frame.screen[1]);
    gl.uniform1i(gl.getUniformLocation(program, 'image'), 0);

    const white = texture(null, 1, 1);
    const textures = new Map();  // id -> {t, width, height}
    for (const [id, name] of Object.entries(frame.images)) {
      const image = await loadImage(assetBase + name);
      textures.set(Number(id), { t: texture(image), width: image.width, height: image.height });
    }
    for (const [id, [w, h]] of Object.entries(frame.texts)) textures.set(Number(id), { t: textTexture(w, h), width: w, height: h });

    const floats = [];
    const colours = [];
    const vertex = (x, y, u, v, c) => { floats.push(x, y, u, v); colours.push(c); };
    const clips = [];
    let scissor = null;
    const intersect = (a, b) => {
      const x0 = Math.max(a[0], b[0]), y0 = Math.max(a[1], b[1]);
      const x1 = Math.min(a[0] + a[2], b[0] + b[2]), y1 = Math.min(a[1] + a[3], b[1] + b[3]);
      return [x0, y0, Math.max(0, x1 - x0), Math.max(0, y1 - y0)];
    };
    const use = (t) => {
      const last = batches[batches.length - 1];
      const count = colours.length;
      if (last && last.t === t && last.scissor === scissor) return;
      batches.push({ t, scissor, first: count, count: 0 });
    };
    const quad = (t, c, uv, tint) => {
      // corners: bottom-left, bottom-right, top-left, top-right; uv: u0, v0 (top), u1, v1 (bottom)
      use(t);
      const [u0, v0, u1, v1] = uv;
      const p = (i, u, v) => vertex(c[2 * i], c[2 * i + 1], u, v, tint);
      p(0, u0, v1); p(1, u1, v1); p(2, u0, v0);
      p(2, u0, v0); p(1, u1, v1); p(3, u1, v0);
      batches[batches.length - 1].count += 6;
    };
    for (const op of frame.ops) {
      if (op.op === 'clear') clear = op.color.map((x) => x / 255);
      else if (op.op === 'image') {
        const tex = textures.get(op.id);
        if (!tex) continue;
        const [sx, sy, sw, sh] = op.src;
        quad(tex.t, op.corners, [sx / tex.width, sy / tex.height, (sx + sw) / tex.width, (sy + sh) / tex.height], op.tint);
      } else if (op.op === 'text') {
        const tex = textures.get(op.id);
        if (tex) quad(tex.t, op.corners, [0, 0, 1, 1], op.tint);
      } else if (op.op === 'fill') {
        const [x, y, w, h] = op.rect;
        quad(white, [x, y, x + w, y, x, y + h, x + w, y + h], [0, 0, 1, 1], op.color);
      } else if (op.op === 'triangles') {
        const tex = op.id ? textures.get(op.id) : { t: white };
        if (!tex) continue;
        use(tex.t);
        const v = op.vertices;
        for (let i = 0; i < v.length; i += 8) vertex(v[i], v[i + 1], v[i + 2], v[i + 3], [v[i + 4], v[i + 5], v[i + 6], v[i + 7]]);
        batches[batches.length - 1].count += v.length / 8;
      } else if (op.op === 'pushClip') {
        clips.push(scissor);
        scissor = scissor ? intersect(scissor, op.rect) : op.rect.slice();
      } else if (op.op === 'popClip') {
        scissor = clips.pop() || null;
      }
    }

    const data = new ArrayBuffer(colours.length * STRIDE);
    const f = new Float32Array(data);
    const b = new Uint8Array(data);
    for (let i = 0; i < colours.length; ++i) {
      f.set(floats.slice(4 * i, 4 * i + 4), i * 5);
      b.set(colours[i], i * STRIDE + 16);
    }
    const buffer = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
    gl.bufferData(gl.ARRAY_BUFFER, data, gl.STATIC_DRAW);
    const attribute = (name, size, type, normalised, offset) => {
      const at = gl.getAttribLocation(program, name);
      gl.enableVertexAttribArray(at);
      gl.vertexAttribPointer(at, size, type, normalised, STRIDE, offset);
    };
    attribute('position', 2, gl.FLOAT, false, 0);
    attribute('texCoord', 2, gl.FLOAT, false, 8);
    attribute('color', 4, gl.UNSIGNED_BYTE, true, 16);
    gl.enable(gl.BLEND);
    gl.blendFunc(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA);
    gl.activeTexture(gl.TEXTURE0);
    gl.viewport(0, 0, canvas.width, canvas.height);
    batches = batches.filter((x) => x.count > 0);
    return { vertices: colours.length, drawCalls: batches.length };
  }

  function draw() {
    gl.disable(gl.SCISSOR_TEST);
    gl.clearColor(clear[0], clear[1], clear[2], clear[3]);
    gl.clear(gl.COLOR_BUFFER_BIT);
    for (const batch of batches) {
      if (batch.scissor) {
        gl.enable(gl.SCISSOR_TEST);
        const [x, y, w, h] = batch.scissor;
        gl.scissor(Math.round(x), Math.round(y), Math.round(w), Math.round(h));
      } else {
        gl.disable(gl.SCISSOR_TEST);
      }
      gl.bindTexture(gl.TEXTURE_2D, batch.t);
      gl.drawArrays(gl.TRIANGLES, batch.first, batch.count);
    }
  }

  return { setup, draw, gl };
})();
