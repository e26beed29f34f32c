-- Demo master data for either backend: one company with two automated lines, three products,
-- orders programmed for today's production day, pre-labels waiting at the scale and the
-- peripherals of workstation ESTACAO01. The session's user (and ORNIX) may run both lines.

INSERT INTO ornix_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cnpj, sif) VALUES
    (1, 'Frigorífico Demonstração Ltda', 'Frigo Demo', '00.000.000/0001-91', 1234);

INSERT INTO ornix.usuario_empresa (usuario, codigo_empresa)
    SELECT 'ORNIX', 1 FROM dual;
INSERT INTO ornix.usuario_empresa (usuario, codigo_empresa)
    SELECT ora_user(), 1 FROM dual WHERE ora_user() <> 'ORNIX';

INSERT INTO ornix_pec.parametros (codigo_empresa, habilitado_ue) VALUES (1, 0);

INSERT INTO ornix_pec.destino_abate (id_destino_abate, descricao, mercado_interno, tipo_destino,
                                     utiliza_controle_peca, data_producao_data_abate,
                                     modelo_rastreabilidade) VALUES
    (1, 'Mercado interno', 1, 'D', 0, 0, 'N'),
    (2, 'Exportação União Europeia', 0, 'E', 1, 0, 'B');

INSERT INTO ornix_mat.tipo_movimentacao (codigo_tipo_movimentacao, descricao, codigo_especie)
VALUES
    (10, 'Entrada de produção', 'EP'),
    (11, 'Reprocessamento', 'RP'),
    (12, 'Reclassificação', 'RC');

INSERT INTO ornix_ven.layout_exp (id_layout_exp, descricao, id_idioma, ativo, layout) VALUES
    (1, 'Etiqueta de caixa padrão', 1, 1,
     '^XA^FO40,40^A0N,40,40^FD<<DESCRICAO>>^FS^FO40,100^A0N,30,30^FDPeso: <<PESO_LIQUIDO>> kg^FS^XZ'),
    (2, 'Etiqueta de erro', 1, 1,
     '^XA^FO40,40^A0N,40,40^FD<<MENSAGEM_ERRO>>^FS^XZ');

INSERT INTO ornix_mat.material (codigo_material, descricao, codigo_almoxarifado, id_layout_exp)
VALUES
    (5001, 'Carne bovina resfriada', 1, 1),
    (5002, 'Miúdos bovinos congelados', 2, 1);

INSERT INTO ornix_ven.linha (id_linha, descricao, origem) VALUES
    (1, 'Desossa bovina', 'P'),
    (2, 'Miúdos', 'M');

INSERT INTO ornix_ven.embalagem (id_embalagem, descricao, peso, utiliza_embalagem_plastica,
                                 peso_embalagem_plastica) VALUES
    (1, 'Caixa de papelão 30 kg', 0.800, 0, 0),
    (2, 'Caixa plástica 20 kg', 1.000, 1, 0.300);

INSERT INTO ornix_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_barra,
                               id_linha, codigo_material, id_grupo, id_embalagem,
                               permite_peso_padrao, tipo_peso_padrao, quantidade_embalagem,
                               embalagem_individual, embalagem_coletiva, especie_volume,
                               tipo_classificacao, peso_liquido, peso_bruto, tara_producao,
                               dias_validade, calcula_validade_sobre) VALUES
    (1001, 123456, 'Contra filé resfriado', '7890000001234', 1, 5001, 10, 1,
     0, NULL, 4, 0.020, 0.050, 'CX', 'CDE', 18.000, 20.000, 0, 60, 'E'),
    (1002, 200100, 'Picanha resfriada', '7890000002002', 1, 5001, 10, 1,
     1, 'V', 6, 0.010, 0, 'CX', 'CDE', 10.000, 11.000, 0, 60, 'E'),
    (1003, 300200, 'Fígado bovino congelado', '7890000003009', 2, 5002, 20, 2,
     0, NULL, 1, 0, 0, 'CX', 'MIU', 15.000, 16.500, 0, 365, 'E');

UPDATE ornix_ven.produto
   SET variacao_peso_padrao_minimo = 0.200, variacao_peso_padrao_maximo = 0.300
 WHERE sequencial_produto = 1002;

INSERT INTO ornix_pcp.processo (id_processo, descricao) VALUES
    (1, 'Embalagem'),
    (2, 'Pesagem final');

INSERT INTO ornix_pcp.parametros (codigo_empresa, producao, reprocessamento, reclassificacao,
                                  miudos, desossa, hora_inicio_dia, tara_carretilha,
                                  tara_gancheira, utiliza_controle_producao) VALUES
    (1, 10, 11, 12, 10, 10, trunc(sysdate()), 2.500, 0.800, 0);

INSERT INTO ornix_pcp.parametro_numero_etiqueta (codigo_empresa, formato_numero_caixa,
                                                 imprime_empresa) VALUES
    (1, '00000000', 1);

INSERT INTO ornix_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, ativa,
                                      codigo_almoxarifado_producao, fornecedor_esteira_automat,
                                      utiliza_esteira_automatizada, tipo_processo, codigo_fabrica,
                                      permite_selecionar_op, id_layout_pre_etq_erro,
                                      imprime_etiqueta_erro, timeout_pesagem,
                                      host_automatizacao, port_automatizacao) VALUES
    (1, 1, 'Linha 1 - Desossa (Torfresma)', 1, 1, 'Torfresma', 1, 'D', '7', 0, 2, 1, 7000,
     '127.0.0.1', 2000),
    (2, 1, 'Linha 2 - Miúdos (balança serial)', 1, 2, 'Serial', 1, 'M', '7', 0, 2, 0, 3000,
     NULL, NULL);

INSERT INTO ornix_pcp.usuario_linha_producao (id_linha_producao, usuario)
    SELECT id_linha_producao, u.usuario
      FROM ornix_pcp.linha_producao, ornix.usuario_empresa u;

INSERT INTO ornix_pcp.linha_producao_processo (id_linha_producao_processo, id_linha_producao,
                                               id_processo, sequencia, pesagem_entrada,
                                               pesagem_saida, agrupar, imprimir_etiqueta,
                                               codigo_almoxarifado) VALUES
    (1, 1, 1, 1, 'A', 'A', 1, 1, 1),
    (2, 2, 2, 1, 'A', 'M', 1, 1, 2);

INSERT INTO ornix_pcp.turno_linha_producao (id_turno, id_linha_producao, descricao, hora_inicio,
                                            hora_fim) VALUES
    (1, 1, 'Dia inteiro', '00:00', '00:00');

INSERT INTO ornix_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, descricao, id_linha_producao,
                                  id_turno, situacao, data_programacao, prioridade, operacao,
                                  origem, data_criacao) VALUES
    (101, 1, 'Desossa do dia', 1, 1, 'A', trunc(sysdate()), 1, 'P', NULL, sysdate()),
    (102, 1, 'Desossa do dia - picanha', 1, NULL, 'A', trunc(sysdate()), 2, 'P', NULL,
     sysdate()),
    (201, 1, 'Miúdos do dia', 2, NULL, 'A', trunc(sysdate()), 1, 'P', NULL, sysdate());

INSERT INTO ornix_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto,
                                       situacao, id_processo, prioridade_producao,
                                       quantidade_produzir, tolerancia, tipo_unidade_medida,
                                       dias_validade, qtd_minima_pecas, qtd_maxima_pecas,
                                       limite_minimo_peso, limite_maximo_peso, id_idioma,
                                       sexo) VALUES
    (1011, 101, 1001, 'A', 1, 1, 50, 5, 'U', 60, 1, 6, 0, 0, 1, 'M'),
    (1021, 102, 1002, 'A', 1, 1, 500, 0, 'K', 60, 1, 8, 0, 0, 1, 'M'),
    (2011, 201, 1003, 'A', 2, 1, 40, 0, 'U', 365, 1, 2, 14.000, 17.000, 1, 'M');

INSERT INTO ornix_pcp.historico_horas_tabela_pcp (id_historico_horas, id_tabela_pcp,
                                                  data_inicio, situacao, usuario) VALUES
    (1, 101, trunc(sysdate()), 'S', 'ORNIX'),
    (2, 102, trunc(sysdate()), 'S', 'ORNIX'),
    (3, 201, trunc(sysdate()), 'A', 'ORNIX');

INSERT INTO ornix_pcp.pre_etiqueta (id_pre_etiqueta, id_linha_producao, sequencial_produto,
                                    id_tabela_pcp, id_item_tabela_pcp, quantidade,
                                    peso_liquido, amostra, data_criacao, usuario_criacao) VALUES
    (1234501, 1, 1001, 101, 1011, 4, 18.000, 'N', sysdate(), 'ORNIX'),
    (1234502, 1, 1001, 101, 1011, 4, 18.000, 'N', sysdate(), 'ORNIX'),
    (1234503, 1, 1001, 101, 1011, 4, 18.000, 'N', sysdate(), 'ORNIX'),
    (1234504, 1, 1002, 102, 1021, 6, 10.000, 'N', sysdate(), 'ORNIX'),
    (1234505, 1, 1002, 102, 1021, 6, 10.000, 'S', sysdate(), 'ORNIX'),
    (2234501, 2, 1003, 201, 2011, 1, 15.000, 'N', sysdate(), 'ORNIX'),
    (2234502, 2, 1003, 201, 2011, 1, 15.000, 'N', sysdate(), 'ORNIX');

INSERT INTO ornix_pcp.balanca (id_balanca, descricao_balanca, nome_modelo_balanca, rotina,
                               forma_envio_peso) VALUES
    (1, 'Toledo 9091', 'TOLEDO', 'G', 0);

INSERT INTO ornix_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, balanca,
                                         porta, porta_leitor, tipo_leitor, bits_segundos_leitor,
                                         bits_dados_leitor, bits_parada_leitor, paridade_leitor,
                                         controle_fluxo_leitor, string_inicio_leitor,
                                         string_fim_leitor, porta_impressora_1,
                                         terminal_sem_porta_serial, usa_spool_impressao_etiqueta)
VALUES
    (1, 1, 'ESTACAO01', 'TOLEDO', 'COM3', 'COM2', 'SERIAL', 9600, 8, 1, 'Nenhum', 'Nenhum',
     NULL, NULL, '127.0.0.1:9100', 0, 0);

INSERT INTO ornix_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca,
                                              id_balanca, padrao, comunicacao, porta,
                                              detectar_porta_serial, bits_segundos, bits_dados,
                                              bits_parada, paridade, controle_fluxo,
                                              inicio_string, fim_string, posicoes_peso,
                                              tamanho_string, numero_decimais,
                                              utiliza_estabilizacao_balanca, posicoes_estab,
                                              caracter_estab, tamanho_buffer) VALUES
    (1, 1, 1, 1, 'S', 'COM3', 0, 9600, 8, 1, 'Nenhum', 'Nenhum', 2, 3, 2, 6, 3, 1, 1, 'E', 0);

UPDATE ornix.config_ornix SET utiliza_rendimento = 0, versao_banco = '1-demo';
