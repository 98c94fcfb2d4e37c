  // A recording's picture, from the core (the one mcconv info --plot
  // draws), put in the page beside its programs.

  // The picture carries its look in a <style> element, which the page's
  // content security policy does not apply (nor a style attribute); its
  // rules are applied here, once the picture is in the page, to each element
  // they select, through the style objects, which the policy allows.
  function applyOwnStyles(svg, rules) {
    const sheet = new CSSStyleSheet();
    for (const text of rules) {
      sheet.replaceSync(text);
      for (const rule of sheet.cssRules) {
        if (!rule.selectorText) continue;
        for (const node of svg.querySelectorAll(rule.selectorText)) {
          for (const property of rule.style) node.style.setProperty(property, rule.style.getPropertyValue(property));
        }
      }
    }
  }

  // The picture of `file` (the index `index` keeps its close views' ids
  // apart from another's), as a figure: the caption, a button that enlarges
  // it, and the strip. Null where the core drew none.
  function pictureOf(file, index) {
    if (!file.picture) return null;
    // Even parsed apart, a <style> element is held to the page's policy: it
    // is taken out of the text first.
    const rules = [];
    const text = file.picture.replace(/<style>([^]*?)<\/style>/g, (whole, inside) => { rules.push(inside); return ''; });
    const svg = new DOMParser().parseFromString(text, 'image/svg+xml').documentElement;
    if (svg.nodeName !== 'svg') return null;
    svg.setAttribute('aria-label', 'The recording ' + file.name + ' as it was read');
    const prefix = 'f' + index + '-';
    for (const node of svg.querySelectorAll('[id]')) node.id = prefix + node.id;
    // Each program's place in the strip, for its card's report to link to.
    for (const group of svg.querySelectorAll('g')) {
      const number = /^program (\d+)/.exec(group.querySelector('title') ? group.querySelector('title').textContent : '');
      if (number) group.id = prefix + 'program-' + number[1];
    }
    svg.querySelectorAll('a').forEach((link, n) => {
      link.setAttribute('href', link.getAttribute('href').replace('#', '#' + prefix));
      link.setAttribute('aria-label', 'Close view of damaged place ' + (n + 1));
    });
    const shown = document.importNode(svg, true);
    const figure = el('figure', {className: 'picture', id: prefix + 'picture'});
    const enlarge = el('button', {type: 'button', className: 'enlarge', textContent: 'Enlarge the picture',
                                  attrs: {'aria-pressed': 'false'}, on: {click: () => {
                                    const large = figure.classList.toggle('large');
                                    enlarge.setAttribute('aria-pressed', String(large));
                                  }}});
    figure.append(el('figcaption', {textContent: file.name + ': the level over time, each program green where ' +
      'read, amber where rebuilt from both copies, red where damaged; click a red line for its close view. ' +
      'Its programs are the cards above: convert one, then edit the file.'}), enlarge,
                  el('div', {className: 'strip'}, shown));
    applyOwnStyles(shown, rules);
    return figure;
  }
