// The pages the game's information popup links to, as plain HTML in the game's six languages:
//
//   GET /9397/              privacy policy
//   GET /9401/              terms of use
//   GET /pages/app-terms    terms of the app
//   GET /pages/licenses     open-source licences
//
// "?lang=ko|en|zh|ja|es|pt" picks the language; anything else (or none) gives English. Every
// request is recorded with its language.
#include <httplib.h>

#include <map>

#include "server/Faults.h"
#include "server/Service.h"
#include "server/Store.h"

namespace pps {

namespace {

// Holds plain text, not HTML: document escapes the title and paragraphs, so markup written here
// would show up as characters.
struct Page {
    std::string title;
    std::vector<std::string> paragraphs;
};

using Texts = std::map<std::string, Page>;  // by language code

// Besides holding the policy, this table decides which languages exist: serve accepts a code only
// if it is a key here. A language added to the other tables but not to this one would always be
// answered in English. The table is built on the first call and then shared by all requests, which
// only read it.
const Texts& privacyTexts() {
    static const Texts t = {
        {"en",
         {"Privacy policy",
          {"Puzzle Parade is made for young children. It asks for no name, no e-mail address and no account.",
           "The game keeps its settings and progress on this device. To learn which puzzles are played, it sends "
           "short usage events with a random install number; that number is not tied to the device or to a person.",
           "Grown-ups can reach this page, the parents' choices and every link only after the parental check."}}},
        {"ko",
         {"개인정보 처리방침",
          {"퍼즐 퍼레이드는 어린이를 위해 만든 게임입니다. 이름, 이메일 주소, 계정을 묻지 않습니다.",
           "게임의 설정과 진행 상황은 이 기기에 저장됩니다. 어떤 퍼즐을 즐기는지 알기 위해 무작위 설치 번호와 함께 "
           "짧은 "
           "이용 기록을 보냅니다. 이 번호는 기기나 사람과 연결되지 않습니다.",
           "이 페이지와 부모님 설정, 모든 링크는 보호자 확인을 통과한 뒤에만 열 수 있습니다."}}},
        {"zh",
         {"隐私政策",
          {"拼图大游行是为幼儿制作的游戏。它不会询问姓名、电子邮件地址，也不需要账户。",
           "游戏的设置和进度保存在本设备上。为了了解哪些拼图受欢迎，游戏会发送带有随机安装编号的简短使用记录；"
           "该编号与设备或个人无关。",
           "只有通过家长验证后，才能打开本页面、家长设置和所有链接。"}}},
        {"ja",
         {"プライバシーポリシー",
          {"パズルパレードは小さな子どものためのゲームです。名前やメールアドレスをたずねることはなく、アカウントも"
           "いりません。",
           "ゲームの設定と進み具合はこの端末に保存されます。どのパズルが遊ばれているかを知るため、ランダムなインストー"
           "ル"
           "番号とともに短い利用記録を送ります。この番号は端末や個人とは結びつきません。",
           "このページ、保護者向けの設定、すべてのリンクは、保護者の確認を通ったあとにだけ開けます。"}}},
        {"es",
         {"Política de privacidad",
          {"Desfile de Puzles está hecho para niños pequeños. No pide nombres, correos electrónicos ni cuentas.",
           "El juego guarda sus ajustes y su progreso en este dispositivo. Para saber qué puzles se juegan, envía "
           "registros breves de uso con un número de instalación aleatorio, que no está ligado al dispositivo ni a "
           "ninguna persona.",
           "Esta página, las opciones para padres y todos los enlaces solo se abren tras la verificación de "
           "adultos."}}},
        {"pt",
         {"Política de privacidade",
          {"Desfile de Quebra-Cabeças foi feito para crianças pequenas. Não pede nome, e-mail nem conta.",
           "O jogo guarda as configurações e o progresso neste aparelho. Para saber quais quebra-cabeças são jogados, "
           "envia registros curtos de uso com um número de instalação aleatório, que não está ligado ao aparelho nem "
           "a nenhuma pessoa.",
           "Esta página, as opções para os pais e todos os links só abrem depois da verificação de adulto."}}},
    };
    return t;
}

// Keep the language codes the same as in privacyTexts. A code accepted there but missing here
// would get the English text from pick, while document would still mark the page with the
// requested language.
const Texts& termsTexts() {
    static const Texts t = {
        {"en",
         {"Terms of use",
          {"You may play Puzzle Parade for free at home, at school and wherever children play.",
           "Please keep the pictures, sounds and music inside the game; they are our own work.",
           "We improve the game from time to time. When you update it, these terms may change with it."}}},
        {"ko",
         {"이용약관",
          {"퍼즐 퍼레이드는 집, 학교 등 어린이가 노는 곳 어디에서나 무료로 즐길 수 있습니다.",
           "게임 속 그림, 소리, 음악은 저희가 직접 만든 것이니 게임 안에서만 사용해 주세요.",
           "게임은 때때로 더 좋아집니다. 업데이트하면 이 약관도 함께 바뀔 수 있습니다."}}},
        {"zh",
         {"使用条款",
          {"你可以在家里、学校以及任何孩子玩耍的地方免费玩拼图大游行。",
           "游戏中的图片、声音和音乐都是我们自己的作品，请只在游戏中使用。",
           "我们会不时改进游戏。更新游戏时，这些条款也可能随之更改。"}}},
        {"ja",
         {"利用規約",
          {"パズルパレードは、家でも学校でも、子どもが遊ぶところならどこでも無料で遊べます。",
           "ゲームの絵、音、音楽は私たちが作ったものです。ゲームの中だけでお使いください。",
           "ゲームはときどき改良されます。更新すると、この規約も変わることがあります。"}}},
        {"es",
         {"Condiciones de uso",
          {"Puedes jugar a Desfile de Puzles gratis en casa, en el colegio y dondequiera que jueguen los niños.",
           "Los dibujos, sonidos y música son obra nuestra: úsalos solo dentro del juego.",
           "Mejoramos el juego de vez en cuando. Al actualizarlo, estas condiciones pueden cambiar con él."}}},
        {"pt",
         {"Termos de uso",
          {"Você pode jogar Desfile de Quebra-Cabeças de graça em casa, na escola e onde as crianças brincam.",
           "As imagens, sons e músicas são obra nossa: use-os apenas dentro do jogo.",
           "Melhoramos o jogo de tempos em tempos. Ao atualizá-lo, estes termos podem mudar junto."}}},
    };
    return t;
}

// Commas, not line breaks, separate paragraphs, since neighbouring string literals join into one.
// The "zh" entry has three paragraphs on two lines, while the second "pt" paragraph is one text
// split over two literals. A comma dropped between two paragraphs would merge them without any
// error.
const Texts& appTermsTexts() {
    static const Texts t = {
        {"en",
         {"Terms of the app",
          {"Puzzle Parade has no advertising and no purchases inside the game.",
           "Some puzzles are downloaded the first time they are played; that needs an internet connection once.",
           "The game works without an internet connection for everything already on the device."}}},
        {"ko",
         {"앱 이용 조건",
          {"퍼즐 퍼레이드에는 광고와 게임 내 구매가 없습니다.",
           "일부 퍼즐은 처음 할 때 내려받으며, 이때 한 번 인터넷 연결이 필요합니다.",
           "기기에 이미 있는 콘텐츠는 인터넷 연결 없이도 즐길 수 있습니다."}}},
        {"zh",
         {"应用条款",
          {"拼图大游行没有广告，也没有游戏内购买。", "部分拼图在第一次玩时下载，这时需要连接一次互联网。",
           "设备上已有的内容无需联网即可游玩。"}}},
        {"ja",
         {"アプリの利用条件",
          {"パズルパレードには広告もアプリ内課金もありません。",
           "一部のパズルは初めて遊ぶときにダウンロードされ、そのときだけインターネット接続が必要です。",
           "端末にすでにある内容は、インターネットにつながっていなくても遊べます。"}}},
        {"es",
         {"Condiciones de la aplicación",
          {"Desfile de Puzles no tiene publicidad ni compras dentro del juego.",
           "Algunos puzles se descargan la primera vez que se juegan; para ello hace falta internet una vez.",
           "Todo lo que ya está en el dispositivo se puede jugar sin conexión a internet."}}},
        {"pt",
         {"Termos do aplicativo",
          {"Desfile de Quebra-Cabeças não tem anúncios nem compras dentro do jogo.",
           "Alguns quebra-cabeças são baixados na primeira vez em que são jogados; para isso é preciso internet uma "
           "vez.",
           "Tudo o que já está no aparelho pode ser jogado sem internet."}}},
    };
    return t;
}

// Gives only the title and the sentence that leads into the list. The list itself comes from
// libraries() and is added after this paragraph, so the sentence should keep its colon or full
// stop and make sense right before it.
const Texts& licenseIntro() {
    static const Texts t = {
        {"en", {"Open-source licences", {"Puzzle Parade is built with these open-source libraries and fonts:"}}},
        {"ko", {"오픈소스 라이선스", {"퍼즐 퍼레이드는 다음 오픈소스 라이브러리와 글꼴로 만들어졌습니다."}}},
        {"zh", {"开源许可", {"拼图大游行使用以下开源库和字体制作："}}},
        {"ja",
         {"オープンソースライセンス", {"パズルパレードは次のオープンソースのライブラリとフォントで作られています。"}}},
        {"es",
         {"Licencias de código abierto", {"Desfile de Puzles está hecho con estas bibliotecas y fuentes libres:"}}},
        {"pt",
         {"Licenças de código aberto", {"Desfile de Quebra-Cabeças é feito com estas bibliotecas e fontes livres:"}}},
    };
    return t;
}

// Library, its licence.
const std::vector<std::pair<std::string, std::string>>& libraries() {
    // Names and licences are shown untranslated in every language, in the order given here.
    static const std::vector<std::pair<std::string, std::string>> l = {
        {"SDL2, SDL2_image, SDL2_mixer, SDL2_ttf", "zlib License"},
        {"FFmpeg (libavformat, libavcodec, libswscale, libswresample)", "GNU LGPL 2.1 or later"},
        {"libcurl", "curl License (MIT/X derivative)"},
        {"OpenSSL (libcrypto)", "Apache License 2.0"},
        {"nlohmann/json", "MIT License"},
        {"SQLite", "Public domain"},
        {"Noto Sans CJK", "SIL Open Font License 1.1"},
    };
    return l;
}

// Falls back to English when the table lacks the code: "fr" gives the "en" page. Every table must
// therefore have an "en" entry, or at() throws. The result refers into the table that was passed
// in, which is fine for the static tables here but would dangle for a temporary one.
const Page& pick(const Texts& texts, const std::string& lang) {
    auto it = texts.find(lang);
    return it != texts.end() ? it->second : texts.at("en");
}

// Builds the whole page around one text. The language code, title and paragraphs are escaped, but
// extra goes in as it is, because it carries markup such as the licence list; whoever passes it
// must escape the text inside it. The title is used twice, for the browser's title and for the
// heading.
std::string document(const std::string& lang, const Page& page, const std::string& extra) {
    std::string body = "<!DOCTYPE html><html lang=\"" + htmlEscape(lang) +
                       "\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width\">"
                       "<title>" +
                       htmlEscape(page.title) +
                       "</title></head><body style=\"font-family:sans-serif;margin:2em auto;max-width:40em;"
                       "line-height:1.5;color:#24305e;background:#fff8e7\"><h1>" +
                       htmlEscape(page.title) + "</h1>";
    for (const std::string& p : page.paragraphs) body += "<p>" + htmlEscape(p) + "</p>";
    return body + extra + "</body></html>\n";
}

class PagesService : public Service {
public:
    const char* name() const override { return "pages"; }
    std::vector<std::string> paths() const override {
        return {"/9397/", "/9401/", "/pages/app-terms", "/pages/licenses"};
    }
    // Each page is a path and a function from language code to HTML; serve does the rest in the
    // same way for all. The functions run for each request and capture nothing. The paths are
    // spelled out again in paths(), so a change here is needed there too.
    void mount(ServiceContext& ctx) override {
        serve(ctx, "/9397/", [](const std::string& lang) { return document(lang, pick(privacyTexts(), lang), ""); });
        serve(ctx, "/9401/", [](const std::string& lang) { return document(lang, pick(termsTexts(), lang), ""); });
        serve(ctx, "/pages/app-terms",
              [](const std::string& lang) { return document(lang, pick(appTermsTexts(), lang), ""); });
        // The list is put together here and handed over as extra, so each name and licence is
        // escaped at this point; document would not do it.
        serve(ctx, "/pages/licenses", [](const std::string& lang) {
            std::string list = "<ul>";
            // One entry comes out as "SQLite: Public domain" in its own list item.
            for (const auto& [library, licence] : libraries())
                list += "<li>" + htmlEscape(library) + ": " + htmlEscape(licence) + "</li>";
            return document(lang, pick(licenseIntro(), lang), list + "</ul>");
        });
    }

private:
    // A template, so that each page can pass its own lambda type without wrapping it.
    template <class Render>
    static void serve(ServiceContext& ctx, const std::string& path, Render render) {
        // path and render are captured by copy because the handler runs long after serve has
        // returned and its parameters are gone. The context is captured by reference and must live
        // as long as the server uses the handler.
        ctx.server.Get(path, [&ctx, path, render](const httplib::Request& req, httplib::Response& res) {
            if (ctx.faults.apply(req, res)) return;
            std::string lang = req.get_param_value("lang");
            // A missing parameter reads as an empty string, which is not a key and so becomes
            // "en", as does any unlisted code. The match is exact: "KO" gives English too. This
            // must come before the record and the rendering, so that both use the language really
            // shown and no arbitrary text from the query reaches them.
            if (!privacyTexts().count(lang)) lang = "en";
            // The language takes the place where the other services store the request body. A
            // request with "?lang=fr" is recorded as "lang=en".
            ctx.store.addReceived("pages", req.method, path, "lang=" + lang, "page shown");
            // The charset is named because most of the texts contain characters outside ASCII, and
            // a client that guessed another encoding would garble them.
            res.set_content(render(lang), "text/html; charset=utf-8");
        });
    }
};

}  // namespace

// Gives the caller sole ownership. mount must still be called on the result before any page is
// served, as creating the object registers nothing.
std::unique_ptr<Service> makePagesService() { return std::make_unique<PagesService>(); }

}  // namespace pps
