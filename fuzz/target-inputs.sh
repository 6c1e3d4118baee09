# Sourced by fuzz/run-fuzzers.sh and fuzz/campaign.sh: what each target starts from. Needs
# $here (the fuzz folder) and $corpus (the shared corpus folder) set.

# The shared pages or texts a target starts from: pages for the page and charset targets, texts
# for the text conversions and names, Big5 pages (bytes that are no UTF-8) for system names.
seed_folders() {
  case $1 in
    HtmlToText | DeleteBetween) folders="gbk-html" ;;
    ReplaceAll) folders= ;;
    Charset) folders="gbk-html utf8-html big5 text" ;;
    MetaPrescan) folders="gbk-html utf8-html big5" ;;
    MainContent) folders="gbk-html utf8-html" ;;
    RepairParagraphs) folders="text" ;;
    ChineseScript) folders="text big5" ;;
    SystemPath) folders="big5" ;;
    *) folders="text" ;;
  esac
  for folder in $folders; do
    if [ -d "$corpus/$folder" ]; then printf '%s ' "$corpus/$folder"; fi
  done
}
# The tokens a target's mutations use.
dictionary() {
  case $1 in
    Charset | MetaPrescan) echo "$here/charset.dict" ;;
    OutputName | SystemPath) echo "$here/names.dict" ;;
    *) echo "$here/karvolin.dict" ;;
  esac
}
