// The page's own words, in Portuguese as the game speaks, or in English for
// a player who switches. The choice is kept in the browser for the site.
// Elements name their text with data-text (their content), data-title and
// data-label (aria-label); messages are looked up with VortanelText.say(key,
// values), where "{name}" in a text takes values.name.
(function () {
  'use strict';

  var TEXTS = {
    pt: {
      game: 'O jogo',
      setup: 'O programa de configuração: a calibração da velocidade',
      soundOn: 'Som ligado',
      soundOff: 'Som desligado',
      soundLocked: 'Toque para ligar o som',
      soundTitle: 'Liga ou desliga o som',
      fullscreen: 'Tela cheia',
      fullscreenTitle: 'Tela cheia (F11)',
      language: 'English',
      languageTitle: 'Page in English',
      saveReplay: 'Salvar replay',
      saveReplayTitle: 'Baixa a gravação do que foi jogado desde que o programa começou',
      watchReplay: 'Ver replay',
      watchReplayTitle: 'Assiste a uma gravação: escolha o arquivo, ou solte-o na página',
      replayEnded: 'O replay de {file} terminou. Aperte uma tecla ou toque na tela para começar o {program} de novo.',
      replayRefused: 'Não é possível ver {file}: {why}. Aperte uma tecla ou toque na tela para começar o ' +
                     '{program} de novo.',
      screen: 'A tela do programa',
      up: 'Para cima',
      down: 'Para baixo',
      left: 'Para a esquerda',
      right: 'Para a direita',
      space: 'Espaço',
      letters: 'ABC',
      lettersTitle: 'Letras, para escrever o nome nos recordes',
      backspace: 'Apagar',
      close: 'Fechar',
      loading: 'Carregando o jogo… {percent} %',
      ended: 'O {program} terminou. Aperte uma tecla ou toque na tela para começar de novo.',
      busy: 'O {program} já está aberto em outra aba. Ele começa aqui quando aquela aba for fechada.',
      notKept: 'Este navegador não guarda arquivos para a página: os recordes e a calibração valem só até a aba ' +
               'ser fechada.',
      notStored: 'Não foi possível guardar {file}: o navegador recusou a gravação.',
      noWasm: 'Este navegador não roda WebAssembly, de que o jogo precisa. Use um navegador atual.',
      downloadFailed: 'Não foi possível baixar o jogo. Verifique a conexão e recarregue a página.',
      startFailed: 'O jogo não pôde ser iniciado neste navegador. Recarregue a página ou use outro navegador.',
    },
    en: {
      game: 'The game',
      setup: 'The setup program: the speed calibration',
      soundOn: 'Sound on',
      soundOff: 'Sound off',
      soundLocked: 'Tap to turn sound on',
      soundTitle: 'Sound on or off',
      fullscreen: 'Full screen',
      fullscreenTitle: 'Full screen (F11)',
      language: 'Português',
      languageTitle: 'Página em português',
      saveReplay: 'Save replay',
      saveReplayTitle: 'Download the recording of what was played since the program started',
      watchReplay: 'Watch replay',
      watchReplayTitle: 'Watch a recording: choose its file, or drop it on the page',
      replayEnded: 'The replay of {file} has ended. Press any key or tap the screen to start {program} again.',
      replayRefused: '{file} cannot be played: {why}. Press any key or tap the screen to start {program} again.',
      screen: 'The program\'s screen',
      up: 'Up',
      down: 'Down',
      left: 'Left',
      right: 'Right',
      space: 'Space',
      letters: 'ABC',
      lettersTitle: 'Letters, to type a name for the records',
      backspace: 'Delete',
      close: 'Close',
      loading: 'Loading the game… {percent} %',
      ended: '{program} has ended. Press any key or tap the screen to start it again.',
      busy: '{program} is already open in another tab. It starts here once that tab is closed.',
      notKept: 'This browser keeps no files for this page: the records and the calibration last only until the ' +
               'tab is closed.',
      notStored: '{file} could not be saved: the browser refused to store it.',
      noWasm: 'This browser cannot run WebAssembly, which the game needs. Please use a current browser.',
      downloadFailed: 'The game could not be downloaded. Check the connection and reload the page.',
      startFailed: 'The game could not be started in this browser. Reload the page or try another browser.',
    },
  };
  var KEY = 'vortanel-language';

  function stored() {
    try {
      return window.localStorage.getItem(KEY);
    } catch (e) {
      return null;
    }
  }

  var language = TEXTS[stored()] ? stored() : 'pt';
  var listeners = [];

  function say(key, values) {
    var text = TEXTS[language][key] || TEXTS.pt[key] || key;
    return text.replace(/\{(\w+)\}/g, function (all, name) {
      return values && name in values ? String(values[name]) : all;
    });
  }

  // Puts the current language's texts into the elements under `root`.
  function apply(root) {
    document.documentElement.lang = language === 'pt' ? 'pt-BR' : 'en';
    (root || document).querySelectorAll('[data-text]').forEach(function (e) {
      e.textContent = say(e.dataset.text);
    });
    (root || document).querySelectorAll('[data-title]').forEach(function (e) {
      e.title = say(e.dataset.title);
    });
    (root || document).querySelectorAll('[data-label]').forEach(function (e) {
      e.setAttribute('aria-label', say(e.dataset.label));
    });
  }

  function use(next) {
    if (!TEXTS[next] || next === language) return;
    language = next;
    try {
      window.localStorage.setItem(KEY, next);
    } catch (e) {
      // Not kept: the switch holds until the page is left.
    }
    apply();
    listeners.forEach(function (f) { f(language); });
  }

  window.VortanelText = {
    say: say,
    apply: apply,
    use: use,
    get language() { return language; },
    onChange: function (f) { listeners.push(f); },
  };
})();
