  // Building elements, and saving bytes as a download.

  // An element with its properties (className, textContent, type, ...), its
  // attributes under `attrs`, its data under `dataset`, its listeners under
  // `on`, and its children (null and false left out).
  function el(tag, props, ...children) {
    const node = document.createElement(tag);
    for (const [key, value] of Object.entries(props || {})) {
      if (key === 'attrs') for (const [name, text] of Object.entries(value)) node.setAttribute(name, text);
      else if (key === 'dataset') Object.assign(node.dataset, value);
      else if (key === 'on') for (const [name, listener] of Object.entries(value)) node.addEventListener(name, listener);
      else node[key] = value;
    }
    node.append(...children.filter((child) => child !== null && child !== undefined && child !== false));
    return node;
  }

  function baseName(name) { return name.split(/[\\/]/).pop(); }

  function save(bytes, name) {
    const url = URL.createObjectURL(bytes instanceof Blob ? bytes : new Blob([bytes], {type: 'application/octet-stream'}));
    const link = el('a', {href: url, download: baseName(name)});
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }

  function say(text) { document.getElementById('status').textContent = text; }
